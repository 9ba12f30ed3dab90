/*
 * Sets up the visit's state and tracks which section is running, so that a failure can be placed.
 * Section objects nest on the stack, each putting back the previous location when it goes; during
 * unwinding the innermost one records failLocation, which TakeFailure copies into the failure and
 * then resets.
 */
#include "door/door.h"

#include <exception>

#include "env/clock.h"
#include "env/files.h"
#include "env/line.h"

namespace zendaro {

// The traps take the keyboard from the platform member, which must therefore stay declared before
// them; the keyboard may not be null.
Door::Door(Platform p) : platform(std::move(p)), traps(*platform.keyboard) {}

// Here, where the line and the journal's file are whole types.
Door::~Door() = default;

double Door::Now() {
  return SecondsSinceMidnight(clock().Now());
}

void NoteOnStandardError(Door& door, const std::string& line) {
  if (door.platform.errorLine) door.platform.errorLine(line);
}

std::optional<std::string> EnvironmentValue(const Platform& platform, std::string_view name) {
  for (const std::string& entry : platform.environment) {
    // The size test keeps the index in range. "PATH=" yields an empty value, not none, and
    // "PATHX=1" does not match PATH.
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

DoorFailure TakeFailure(Door& door, const DoorFailure& failure) {
  DoorFailure taken = failure;
  if (taken.location == kNoLocation) taken.location = door.failure.failLocation;
  door.failure.Forget();
  return taken;
}

Section::Section(Door& door, int location)
    : door_(door),
      saved_(door.failure.currentLocation),
      uncaught_(std::uncaught_exceptions()),
      location_(location) {
  door.failure.currentLocation = location;
}

Section::~Section() {
  // Comparing counts ignores an exception that was already unwinding when this section began.
  if (std::uncaught_exceptions() > uncaught_ && door_.failure.failLocation == kNoLocation)
    door_.failure.failLocation = location_;
  door_.failure.currentLocation = saved_;
}

}  // namespace zendaro
