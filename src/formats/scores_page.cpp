/*
 * Builds the scores page as one string, from the head and inline style through two table sections
 * to the footer. Text from the content passes through HtmlText first, then Cell wraps it, then
 * TableSection joins the finished rows; the later stages do no escaping of their own. Keep that
 * order when adding a column, because escaping after Cell would destroy the tags.
 */
#include "formats/scores_page.h"

#include "base/cp437.h"
#include "base/text.h"

namespace zendaro {

namespace {

// Dark like the bulletins the callers know; the two tables side by side on a wide screen and
// one above the other under 600 pixels.
constexpr const char* kStyle =
    "body{margin:0;padding:1rem;background:#0a1630;color:#e6ecf5;"
    "font-family:system-ui,-apple-system,'Segoe UI',Roboto,sans-serif;line-height:1.4}"
    "h1{margin:0;color:#ffd75f;font-size:1.6rem}"
    "header p{margin:.25rem 0 1rem;color:#9fb3d1}"
    "main{display:grid;grid-template-columns:minmax(0,2fr) minmax(0,3fr);gap:1.5rem}"
    "@media (max-width:599px){main{grid-template-columns:minmax(0,1fr)}}"
    "h2{margin:0 0 .5rem;font-size:1.15rem;color:#5fd7ff}"
    "table{border-collapse:collapse;width:100%}"
    "th,td{padding:.3rem .5rem;text-align:left;vertical-align:top;"
    "border-bottom:1px solid #26385c}"
    "th{color:#9fb3d1;font-weight:600}"
    ".n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
    ".d{white-space:nowrap}"
    "#top td:nth-child(2){color:#ffffff;font-weight:600;overflow-wrap:anywhere}"
    "#top td:nth-child(3){color:#87ff87}"
    "#games td:nth-child(3){overflow-wrap:anywhere}"
    "footer{margin-top:1.5rem;color:#9fb3d1;font-size:.85rem}";

// Inserts the text as it stands, so callers pass it already escaped or made only of digits.
// Without a class the tag is a bare "<td>".
std::string Cell(const std::string& text, const char* cls = nullptr) {
  return std::string(cls ? "<td class=\"" + std::string(cls) + "\">" : "<td>") + text + "</td>";
}

// A section with its heading and a table of `rows` (each a row's cells), or `none` in place of
// an empty table.
std::string TableSection(const char* id, const char* heading, const char* head,
                         const std::vector<std::string>& rows, const char* none) {
  std::string html = "<section id=\"" + std::string(id) + "\">\n<h2>" + heading + "</h2>\n";
  // An empty table is replaced whole, header row included, but the section is still closed so the
  // page stays well formed.
  if (rows.empty()) return html + "<p>" + none + "</p>\n</section>\n";
  html += "<table>\n<thead><tr>" + std::string(head) + "</tr></thead>\n<tbody>\n";
  // Each row is already a run of finished cells; only the row tag is added here.
  for (const std::string& row : rows) html += "<tr>" + row + "</tr>\n";
  return html + "</tbody>\n</table>\n</section>\n";
}

}  // namespace

std::string HtmlText(std::string_view cp437) {
  // Control bytes are replaced before the translation to UTF-8, and markup is escaped after it, so
  // the escaping sees the characters that really reach the page.
  const std::string glyphs = Cp437ToUtf8(ShownText(cp437));
  std::string out;
  out.reserve(glyphs.size());
  // Going byte by byte is sound in UTF-8, because the bytes of a multi-byte character are all 0x80
  // or above and can't equal one of these ASCII characters. Each input byte is looked at once, so
  // the "&" of a new reference isn't escaped again: "<b" becomes "&lt;b".
  for (char c : glyphs) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string ScoresPageHtml(const ScoresPageContent& c) {
  const std::string door = HtmlText(c.doorName);
  const std::string board = HtmlText(c.boardName);
  // With no board name the door's name takes the heading, and the title below drops its "on" part.
  const std::string heading = board.empty() ? door : board;
  std::string html;
  html += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>" + (board.empty() ? door + " top ten" : door + " top ten on " + board) +
          "</title>\n";
  html += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  html += "<header>\n<h1>" + heading + "</h1>\n<p>Top ten players and scores for " + door +
          " (from highest to lowest)</p>\n</header>\n<main>\n";

  std::vector<std::string> places;
  // Places are numbered by position and not sorted here, so the caller must supply them in rank
  // order; index 0 is shown as 1.
  for (size_t i = 0; i < c.places.size(); ++i)
    places.push_back(Cell(std::to_string(i + 1), "n") + Cell(HtmlText(c.places[i].name)) +
                     Cell(HtmlText("$" + FormatNumberBare(c.places[i].balance)), "n"));
  html += TableSection("top", "Top ten",
                       "<th class=\"n\">Place</th><th>Name</th><th class=\"n\">Balance</th>",
                       places, "No players yet.");
  std::vector<std::string> games;
  // Shown in the order given, with no limit applied here.
  for (const LoggedGame& g : c.games)
    games.push_back(Cell(HtmlText(g.date), "d") + Cell(HtmlText(g.time), "d") +
                    Cell(HtmlText(g.result)));
  html += TableSection("games", "Last games", "<th>Date</th><th>Time</th><th>Result</th>", games,
                       "No games yet.");
  html += "</main>\n";
  html += "<footer><p>Made on " + DateText(c.made) + " at " + TimeText(c.made) +
          ".</p></footer>\n</body>\n</html>\n";
  return html;
}

}  // namespace zendaro
