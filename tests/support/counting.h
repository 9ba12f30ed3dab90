#pragma once
// How often a text stands in another: log entries, prompts, screen clears.
#include <cstddef>
#include <string>

namespace zendaro::test {

// Occurrences of `needle` in `haystack`, overlapping ones counted too ("aa" twice in "aaa").
// An empty needle is found nowhere.
inline size_t Count(const std::string& haystack, const std::string& needle) {
  if (needle.empty()) return 0;
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

}  // namespace zendaro::test
