#pragma once
// Which failure a step meets, for tests that check the code a call throws.
#include <functional>

#include "base/failure.h"

namespace zendaro::test {

// The code of the DoorFailure `body` throws; 0 when it returns without one (no failure has
// code 0). Any other exception goes on to the test.
inline int FailureCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const DoorFailure& failure) {
    return failure.code;
  }
  return 0;
}

}  // namespace zendaro::test
