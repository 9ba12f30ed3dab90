#pragma once
// The line form shared by the hosts' text drop files (DOOR32.SYS, DOOR.SYS): lines end in
// CR LF or LF, and a file cut short reads as if its missing lines were there and empty.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendaro {

// Exactly `count` lines of `text`, each without its line end and without the blanks (spaces,
// tabs) around it. Lines beyond `count` are ignored.
std::vector<std::string> HostFileLines(std::string_view text, size_t count);

// The whole number a line holds ("30", "-3", "+7"), nothing else on it; nullopt for an empty
// line, a fraction or anything that is not a number. Values beyond the range of an int are
// held at its ends.
std::optional<int> HostFileNumber(std::string_view line);

}  // namespace zendaro
