// A whole visit in process: a drop file, a player file, a log and the SysOp's configuration and
// settings files left by anyone, and a caller typing anything. It must end the way a visit ends,
// whatever happens.
#include <cstdlib>

#include "fuzz_input.h"
#include "support/visit_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zendaro;
  fuzz::Pieces pieces(data, size);
  test::VisitFixture f;
  std::string drop = pieces.Next();
  if (drop.size() >= 128) f.drop.bytes = drop.substr(0, 128);
  f.files.Put("ZENUSERS", pieces.Next());
  f.files.Put("ZENDARO.LOG", pieces.Next());
  f.line.Type(pieces.Next() + std::string(8, '\r') + "q\r" + std::string(8, '\r'));
  // The SysOp's configuration and settings files, when the input goes on that far.
  for (const char* name : {"ZENDARO", "ZENDARO.INI"}) {
    std::string text = pieces.Next();
    if (!text.empty()) f.files.Put(name, text);
  }
  test::VisitOutcome outcome = f.Run(4 * 3600);
  if (!outcome.ended || !outcome.escaped.empty()) std::abort();
  return 0;
}
