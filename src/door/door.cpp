#include "door/door.h"

#include <exception>

namespace zendaro {

Section::Section(Door& door, int location)
    : door_(door),
      saved_(door.failure.currentLocation),
      uncaught_(std::uncaught_exceptions()),
      location_(location) {
  door.failure.currentLocation = location;
}

Section::~Section() {
  if (std::uncaught_exceptions() > uncaught_ && door_.failure.failLocation == kNoLocation)
    door_.failure.failLocation = location_;
  door_.failure.currentLocation = saved_;
}

}  // namespace zendaro
