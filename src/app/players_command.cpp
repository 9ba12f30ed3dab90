/*
 * Lists the players, or starts a season by setting every balance to one amount, and gives the
 * outcome as an exit code. RunPlayersCommand checks its operands before it touches a file, so a
 * mistyped command changes nothing. It then finishes left journals and works through a PlayerFile
 * that takes record locks. A DoorFailure from that last stage becomes one line on the error
 * stream. The listing pads by characters rather than bytes, because names are turned into UTF-8
 * first.
 */
#include "app/players_command.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "base/cp437.h"
#include "base/failure.h"
#include "door/session.h"
#include "records/journal.h"
#include "records/player_file.h"

namespace zendaro {
namespace {

constexpr const char* kOperandsHint = "zendaro: --players takes nothing, or reset AMOUNT";

std::string Shown(const std::string& bytes) {
  return Cp437ToUtf8(TrimRight(bytes));
}

// Pads UTF-8 text to `width` characters (continuation bytes take no column).
std::string PadRight(const std::string& text, size_t width) {
  // Stream widths count bytes and would misalign accented names. "José" is five bytes but four
  // columns, so at width 31 it gets 27 spaces. Longer text is returned whole, never cut.
  size_t columns = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++columns;
  return columns >= width ? text : text + std::string(width - columns, ' ');
}

void ReportFailure(const DoorFailure& failure, std::ostream& err) {
  err << "zendaro: " << kPlayerFileName << ": " << MeaningOfFailure(failure.code) << " (failure "
      << failure.code << ")";
  if (failure.code == kFileNotFound) err << "; run zendaro --players in the door directory";
  err << '\n';
}

}  // namespace

bool ParseAmount(const std::string& word, float* amount) {
  // Parsed as a double so that the range can be tested before narrowing: "1e39" fits a double but
  // is above the largest float, and is refused. from_chars also reads "inf" and "nan", which
  // isfinite stops, while "12x" ends short of the word's end. `*amount` is written only on
  // success.
  double value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value) ||
      std::fabs(value) > std::numeric_limits<float>::max())
    return false;
  *amount = static_cast<float>(value);
  return true;
}

std::string PlayerListing(const std::vector<PlayerRecord>& players) {
  std::ostringstream out;
  out << "Number  " << PadRight("Name", 31) << "        Balance  Stop  Plays others\n";
  for (size_t i = 0; i < players.size(); ++i) {
    const PlayerRecord& p = players[i];
    std::string name = Shown(p.firstName);
    const std::string last = Shown(p.lastName);
    // The blank goes in only between two names, so a record with just a last name still starts at
    // the column's edge.
    if (!last.empty()) name += (name.empty() ? "" : " ") + last;
    out << std::setw(6) << i + 1 << "  " << PadRight(name, 31) << std::setw(15)
        << FormatNumberBare(p.balance) << "  " << PadRight(Cp437ToUtf8(p.stopTotal), 4) << "  "
        << Cp437ToUtf8(p.playsOthers) << '\n';
  }
  return out.str();
}

int RunPlayersCommand(Files& files, Clock& clock, const std::vector<std::string>& operands,
                      std::ostream& out, std::ostream& err, std::istream* confirm) {
  float amount = 0;
  const bool reset = !operands.empty();
  if (reset && (operands.size() != 2 || operands[0] != "reset")) {
    err << kOperandsHint << '\n';
    return 1;
  }
  if (reset && !ParseAmount(operands[1], &amount)) {
    err << "zendaro: not an amount a balance can hold: " << operands[1] << '\n';
    return 1;
  }
  // A negative start would put every player in debt, and no game lends to one.
  if (reset && (amount < 0 || std::signbit(amount))) {
    // signbit adds the case the comparison misses: "-0" parses to negative zero, which is not
    // below 0.
    err << "zendaro: a season starts at 0 or more, not " << operands[1] << '\n';
    return 1;
  }
  // A game some door left half written is finished before the file is listed or reset.
  JournalSetting journals;
  journals.note = [&err](const std::string& line) { err << line << '\n' << std::flush; };
  journals.page.doorName = kDoorName;
  Journals(files, clock, std::move(journals)).ApplyLeft();
  // Nodes may be playing beside the command: every record is taken under its lock.
  LockPolicy locks;
  locks.network = true;
  PlayerFile players(files, clock, locks);
  try {
    if (reset && confirm) {
      // Typed at a terminal, a reset is one Enter away from wiping a season: it asks first.
      const uint64_t length = files.Open(kPlayerFileName, OpenMode::kRead)->Length();
      // Integer division counts whole records only; a fragment at the end of the file is left out
      // of the question.
      const uint64_t count = length / kPlayerRecordSize;
      out << "Set the balance of all " << count << (count == 1 ? " player" : " players")
          << " in " << kPlayerFileName << " to " << FormatNumberBare(amount)
          << "? Type yes to go on: " << std::flush;
      // End of input leaves the answer empty, which counts as a no.
      std::string answer;
      std::getline(*confirm, answer);
      if (LowerCase(std::string(TrimBlanks(answer))) != "yes") {
        err << "zendaro: nothing changed\n";
        return 1;
      }
    }
    if (!reset) {
      const std::vector<PlayerRecord> all = players.ReadAll();
      out << PlayerListing(all) << all.size() << (all.size() == 1 ? " player" : " players")
          << " in " << kPlayerFileName << '\n';
    } else {
      const int count = players.ResetAllBalances(amount);
      out << "Set the balance of " << count << (count == 1 ? " player" : " players") << " in "
          << kPlayerFileName << " to " << FormatNumberBare(amount) << '\n';
    }
  } catch (const DoorFailure& failure) {
    ReportFailure(failure, err);
    return 1;
  }
  return 0;
}

}  // namespace zendaro
