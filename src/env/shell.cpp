/*
 * Settles on one interpreter path by early returns, so the order of the tests is the precedence.
 */
#include "env/shell.h"

namespace zendaro {

std::string ChooseInterpreter(std::string_view setting, std::string_view shellVariable) {
  if (!setting.empty()) return std::string(setting);
  // The emptiness test must come first, as it guards the [0].
  if (!shellVariable.empty() && shellVariable[0] == '/') return std::string(shellVariable);
  return "/bin/sh";
}

}  // namespace zendaro
