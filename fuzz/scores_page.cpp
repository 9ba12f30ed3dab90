// The game log as the scores page reads it from its end, and names as the page shows them:
// the backward reader gives exactly the lines a forward split gives, in reverse, at any chunk
// and line-length bound; no name's text can hold a byte that opens markup.
#include "formats/scores_page.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"
#include "fuzz_input.h"
#include "records/game_log.h"
#include "records/reverse_line_reader.h"
#include "support/fakes.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Every '&' of `html` starts one of the references the page writes.
bool OnlyOwnReferences(const std::string& html) {
  for (size_t at = html.find('&'); at != std::string::npos; at = html.find('&', at + 1)) {
    const std::string_view rest = std::string_view(html).substr(at);
    if (!rest.starts_with("&lt;") && !rest.starts_with("&gt;") && !rest.starts_with("&amp;") &&
        !rest.starts_with("&quot;") && !rest.starts_with("&#39;"))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  fuzz::Pieces pieces(data, size);
  const std::string bounds = pieces.Next();
  const size_t chunk = bounds.size() > 0 ? 1 + static_cast<unsigned char>(bounds[0]) % 64 : 7;
  const size_t longest = bounds.size() > 1 ? 1 + static_cast<unsigned char>(bounds[1]) % 64 : 5;
  const std::string log = pieces.Next();

  test::FakeFiles files;
  files.Put("ZENDARO.LOG", log);
  auto file = files.Open("ZENDARO.LOG", OpenMode::kRead);
  std::vector<std::string> expected = SplitLines(log);
  std::reverse(expected.begin(), expected.end());
  ReverseLineReader reader(*file, chunk, longest);
  std::string_view line;
  for (const std::string& want : expected) {
    Check(reader.Previous(&line));
    Check(line == std::string_view(want).substr(0, longest));
  }
  Check(!reader.Previous(&line));

  const std::vector<LoggedGame> games = LastGames(*file, 20);
  Check(games.size() <= 20);
  for (const LoggedGame& g : games) Check(g.date.size() == 10 && g.time.size() == 8);

  for (std::string name = pieces.Next(); !name.empty(); name = pieces.Next()) {
    const std::string text = HtmlText(name);
    Check(text.find_first_of("<>\"'\r\n\x1b") == std::string::npos);
    Check(OnlyOwnReferences(text));
  }
  return 0;
}
