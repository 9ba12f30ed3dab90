/*
 * Reads the settings text line by line over a default Settings, turning each problem into a note
 * instead of an error. Plain text settings are stored through a pointer to the matching member,
 * while those with fixed choices go through ChooseLineSetting, which changes nothing when it
 * refuses a value.
 */
#include "formats/settings_file.h"

#include "base/text.h"

namespace zendaro {

namespace {

// What a note quotes of the file: short, and without bytes that would move the local cursor.
std::string Quoted(std::string_view text) {
  // Counts bytes of the input: a text of 41 bytes shows its first 40 and then "...".
  constexpr size_t kMax = 40;
  std::string out;
  for (size_t i = 0; i < text.size() && i < kMax; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes of 128 and above pass unchanged; only control bytes and 127 become '?'.
    out.push_back(c < 32 || c == 127 ? '?' : static_cast<char>(c));
  }
  if (text.size() > kMax) out += "...";
  return "\"" + out + "\"";
}

std::string Note(size_t lineNumber, const std::string& what) {
  return std::string(kSettingsFileName) + " line " + std::to_string(lineNumber) + ": " + what;
}

// The two settings of the caller's line; false when `value` is none of the choices.
bool ChooseLineSetting(const std::string& name, const std::string& value, Settings& out) {
  // Expects the name and value in lower case already, as ParseSettings passes them.
  if (name == "telnet") {
    if (value == "auto") {
      out.telnet = TelnetMode::kAuto;
    } else if (value == "yes") {
      out.telnet = TelnetMode::kOn;
    } else if (value == "no") {
      out.telnet = TelnetMode::kOff;
    } else {
      return false;
    }
    return true;
  }
  if (name == "clearscreen") {
    if (value != "formfeed" && value != "ansi") return false;
    out.ansiClear = value == "ansi";
    return true;
  }
  // Any name other than the two above lands here, so a new setting needs its own branch before
  // this one.
  if (value != "cp437" && value != "utf8" && value != "auto") return false;
  // Both flags are set each time, so a later line fully replaces an earlier one: "auto" and then
  // "utf8" leaves the probe off.
  out.utf8Caller = value == "utf8";
  out.charsetProbe = value == "auto";
  return true;
}

std::string LineSettingChoices(const std::string& name) {
  if (name == "telnet") return "auto, yes or no";
  return name == "clearscreen" ? "formfeed or ansi" : "cp437, utf8 or auto";
}

}  // namespace

Settings ParseSettings(std::string_view text) {
  Settings out;
  // A file saved by an editor that marks UTF-8.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = TrimBlanks(lines[i]);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    // Only the first '=' divides the line, so "Shell = a=b" keeps "a=b" as its value.
    size_t eq = line.find('=');
    std::string_view key = eq == std::string_view::npos ? line : TrimBlanks(line.substr(0, eq));
    if (eq == std::string_view::npos || key.empty()) {
      // The index counts blank and comment lines too, so i + 1 is the line an editor shows.
      out.notes.push_back(Note(i + 1, "not \"Key = Value\", ignored: " + Quoted(line)));
      continue;
    }
    std::string value(TrimBlanks(line.substr(eq + 1)));
    std::string name = LowerCase(key);
    std::string* target = nullptr;
    if (name == "bbsname") {
      target = &out.BbsName;
    } else if (name == "sysopfirstname") {
      target = &out.SysOpFirstName;
    } else if (name == "sysoplastname") {
      target = &out.SysOpLastName;
    } else if (name == "com1") {
      target = &out.com1;
    } else if (name == "com2") {
      target = &out.com2;
    } else if (name == "shell") {
      target = &out.shell;
    } else if (name == "scorespage") {
      target = &out.ScoresPage;
    } else if (name == "telnet" || name == "callercharset" || name == "clearscreen") {
      if (!value.empty() && !ChooseLineSetting(name, LowerCase(value), out))
        out.notes.push_back(Note(i + 1, std::string(key) + " " + Quoted(value) + " is not one of " +
                                            LineSettingChoices(name) + ", ignored"));
      continue;
    } else {
      out.notes.push_back(Note(i + 1, "unknown setting " + Quoted(key) + ", ignored"));
      continue;
    }
    // An empty value leaves what is there, which may come from an earlier line: "COM1 = fd:3"
    // followed by "COM1 =" keeps "fd:3". Otherwise the last line wins.
    if (!value.empty()) *target = value;
  }
  return out;
}

}  // namespace zendaro
