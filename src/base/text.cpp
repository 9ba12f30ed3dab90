#include "base/text.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zendaro {

std::string RemoveSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string TrimRight(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

std::string FormatNumber(float value) {
  if (value == 0) return " 0";
  // A damaged record can hold these; the digit walk below only knows finite numbers.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
  // The shortest form that reads back as the same single-precision value, at most 7 digits.
  char buf[64];
  int digits = 1;
  for (; digits < 7; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(value));
  // buf: [-]d[.ddd]e[+-]xx
  std::string s(buf);
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digitsText;
  for (char c : mantissa)
    if (c != '.') digitsText.push_back(c);
  while (digitsText.size() > 1 && digitsText.back() == '0') digitsText.pop_back();
  std::string body;
  // Exponent form once the plain form needs more than seven digits, counting the zeros
  // between the point and the first significant digit.
  const bool plainTooLong =
      exponent >= 7 || (exponent < 0 && -exponent - 1 + static_cast<int>(digitsText.size()) > 7);
  if (plainTooLong) {
    body = digitsText.substr(0, 1);
    if (digitsText.size() > 1) body += "." + digitsText.substr(1);
    char ex[16];
    std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    body += ex;
  } else if (exponent >= 0) {
    std::string intPart = digitsText.substr(0, std::min<size_t>(digitsText.size(), exponent + 1));
    while (static_cast<int>(intPart.size()) < exponent + 1) intPart.push_back('0');
    std::string frac = digitsText.size() > static_cast<size_t>(exponent) + 1
                           ? digitsText.substr(exponent + 1)
                           : "";
    body = intPart;
    if (!frac.empty()) body += "." + frac;
  } else {
    body = "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digitsText;
  }
  return (negative ? "-" : " ") + body;
}

std::string FormatNumberBare(float value) {
  return RemoveSpaces(FormatNumber(value));
}

float ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string num;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) num.push_back(text[i++]);
  bool anyDigit = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    num.push_back(text[i++]);
    anyDigit = true;
  }
  if (i < text.size() && text[i] == '.') {
    num.push_back(text[i++]);
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      num.push_back(text[i++]);
      anyDigit = true;
    }
  }
  if (!anyDigit) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string ex = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ex.push_back(text[j++]);
    bool expDigit = false;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      ex.push_back(text[j++]);
      expDigit = true;
    }
    if (expDigit) num += ex;
  }
  // A number beyond even a double's range was never one the door could read: none at all.
  if (!std::isfinite(std::strtod(num.c_str(), nullptr))) return 0;
  // Rounded once, straight to the nearest 32-bit real; beyond its range it is the largest,
  // so a huge bet stays above any balance instead of becoming a quit.
  return std::strtof(num.c_str(), nullptr);
}

double RoundHalfEven(double value) {
  // nearbyint rounds in the current mode, which is to-nearest-even unless someone changed it.
  int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(value);
  std::fesetround(saved);
  return r;
}

float WholeMinutes(float seconds) {
  return static_cast<float>(RoundHalfEven(seconds / 60.0f));
}

double RoundDown(double value) {
  return std::floor(value);
}

std::string FitField(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::string ShownText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';
  }
  return out;
}

std::string CentringIndent(std::string_view text) {
  if (text.size() >= 80) return "";
  return std::string((80 - text.size()) / 2, ' ');
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  bool pending = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current.push_back(c);
      pending = true;
    }
  }
  if (pending) lines.push_back(current);
  return lines;
}

}  // namespace zendaro
