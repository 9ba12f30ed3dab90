/*
 * Cuts a host's drop file into a fixed number of trimmed lines, and reads one such line as a whole
 * number held within the range of an int.
 */
#include "formats/text_lines.h"

#include <climits>

#include "base/text.h"

namespace zendaro {

std::vector<std::string> HostFileLines(std::string_view text, size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  while (lines.size() < count && !text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(std::string(TrimBlanks(line)));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  // Pads a short file with empty strings, so indexes up to count - 1 can be used: "a\r\nb" with a
  // count of 3 gives "a", "b" and "".
  lines.resize(count);
  return lines;
}

std::optional<int> HostFileNumber(std::string_view line) {
  size_t at = 0;
  bool negative = false;
  if (at < line.size() && (line[at] == '-' || line[at] == '+')) negative = line[at++] == '-';
  if (at == line.size()) return std::nullopt;
  long long value = 0;
  for (; at < line.size(); ++at) {
    char c = line[at];
    if (c < '0' || c > '9') return std::nullopt;
    // Stops growing once past INT_MAX, so a long run of digits cannot overflow the long long,
    // while the characters after it are still checked.
    if (value <= INT_MAX) value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace zendaro
