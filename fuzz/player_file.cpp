// A player file left behind by anyone: every record decoded, looked up, listed and ranked.
#include "game/visit_records.h"

#include <cstdlib>

#include "formats/player_record.h"
#include "game/rankings.h"
#include "support/door_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize) {
    const std::string_view record = std::string_view(bytes).substr(at, kPlayerRecordSize);
    if (EncodePlayer(DecodePlayer(record)).size() != kPlayerRecordSize) std::abort();
    for (unsigned char c : BoardName(record))
      if (c < 32 || c == 127) std::abort();  // a control byte would reach the callers
  }
  test::DoorFixture f;
  f.files.Put(kPlayerFileName, bytes);
  f.door->session.CallerFirstName = "JOHN";
  f.door->session.CallerLastName = "Smith";
  try {
    FindCaller(*f.door);
    const RankingTable table = LoadRankingTable(*f.door);
    for (size_t place = 1; place <= table.size() && place <= 12; ++place)
      RankingPlace(table, place);
  } catch (const DoorFailure&) {
    // A failure of the file is reported by the visit; it must only never be anything else.
  }
  return 0;
}
