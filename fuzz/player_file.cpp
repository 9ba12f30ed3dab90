// A player file left behind by anyone: every record decoded, looked up, listed and ranked.
#include "records/player_file.h"

#include <cstdlib>

#include "formats/player_record.h"
#include "base/failure.h"
#include "records/rankings.h"
#include "support/fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize) {
    const std::string_view record = std::string_view(bytes).substr(at, kPlayerRecordSize);
    if (EncodePlayer(DecodePlayer(record)).size() != kPlayerRecordSize) std::abort();
    for (unsigned char c : BoardName(record))
      if (c < 32 || c == 127) std::abort();  // a control byte would reach the callers
  }
  test::FakeFiles files;
  test::FakeClock clock;
  files.Put(kPlayerFileName, bytes);
  try {
    PlayerFile(files, clock).Find("JOHN", "Smith");
    const RankingTable table = LoadRankingTable(files);
    for (size_t place = 1; place <= table.size() && place <= 12; ++place)
      RankingPlace(table, place);
  } catch (const DoorFailure&) {
    // A failure of the file is reported by the visit; it must only never be anything else.
  }
  return 0;
}
