// A settlement journal left behind by anyone: decoded, and when it reads as a journal, applied
// to a small board by the next door.
#include "formats/settlement_journal.h"

#include <cstdlib>

#include "formats/player_record.h"
#include "records/journal.h"
#include "records/player_file.h"
#include "support/fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto journal = DecodeJournal(bytes);
  if (journal && EncodeJournal(*journal) != bytes) std::abort();  // one reading per journal
  test::FakeFiles files;
  test::FakeClock clock;
  files.Put(kPlayerFileName, EncodePlayer(PlayerRecord{"ANN", "Lee", 100, "5", "y"}) +
                                 EncodePlayer(PlayerRecord{"BOB", "Jones", 200, "5", "y"}));
  files.Put(std::string(kJournalPrefix) + "fuzz00000000", bytes);
  JournalSetting setting;
  setting.page.doorName = "Zendaro";
  Journals(files, clock, setting).ApplyLeft();
  // Applied or refused, it never stays to be tried again by every door.
  if (files.Has(std::string(kJournalPrefix) + "fuzz00000000") &&
      (!journal || journal->records.size() <= 2)) {
    // A journal naming a record past the file's end cannot be applied: it stays, told.
    bool beyond = false;
    if (journal)
      for (const JournalRecord& r : journal->records) beyond |= r.number > 2;
    if (!beyond) std::abort();
  }
  return 0;
}
