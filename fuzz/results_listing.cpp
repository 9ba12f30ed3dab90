// The game log as the results listing reads it, from any start date the caller types.
#include "game/results_listing.h"

#include "fuzz_input.h"
#include "support/door_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  fuzz::Pieces pieces(data, size);
  test::DoorFixture f;
  f.Remote(true);
  f.door->session.ListFromDate = pieces.Next();
  f.files.Put("ZENDARO.LOG", pieces.Next());
  // Enter at every pause, "y" now and then for the rest without pauses.
  f.line.Type(std::string(64, '\r') + "y\r" + std::string(64, '\r'));
  f.RunUntilEnd([&] {
    try {
      ListResults(*f.door);
    } catch (const DoorFailure&) {
      // The opening screens turn the listing's failures into their own message.
    }
  });
  return 0;
}
