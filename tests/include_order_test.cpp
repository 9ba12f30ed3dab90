// The source folders are layers: each may include only its own folder and the ones below it.
// This reads every #include of src/ and names each one that points the wrong way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Lowest first; main.cpp sits above them all.
const std::vector<std::string> kLayers = {"platform", "base",    "formats", "door",
                                          "console",  "records", "game",    "visit"};

int Rank(const std::string& layer) {
  for (size_t i = 0; i < kLayers.size(); ++i)
    if (kLayers[i] == layer) return static_cast<int>(i);
  return -1;
}

// `path` is relative to src/ ("console/input.cpp" or "main.cpp"). Returns one message per
// include against the order: "console/input.cpp:7 includes game/round.h".
std::vector<std::string> IncludeViolations(const std::string& path, const std::string& text) {
  std::vector<std::string> found;
  const size_t slash = path.find('/');
  const std::string layer = slash == std::string::npos ? "" : path.substr(0, slash);
  const int rank = layer.empty() ? static_cast<int>(kLayers.size()) : Rank(layer);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string where = path + ":" + std::to_string(number) + " includes ";
    if (line.rfind("#include \"", 0) == 0) {
      const std::string header = line.substr(10, line.find('"', 10) - 10);
      const size_t cut = header.find('/');
      const int target = cut == std::string::npos ? -1 : Rank(header.substr(0, cut));
      if (target < 0 || target > rank) found.push_back(where + header);
    } else if (line.rfind("#include <", 0) == 0) {
      // System headers (POSIX, curses) belong to the platform layer and main().
      const std::string header = line.substr(10, line.find('>', 10) - 10);
      const bool systemHeader = header.size() > 2 && header.substr(header.size() - 2) == ".h";
      if (systemHeader && layer != "platform" && !layer.empty())
        found.push_back(where + "<" + header + ">");
    }
  }
  return found;
}

TEST(IncludeOrder, CheckerNamesEveryIncludeAgainstTheOrder) {
  struct Case {
    std::string path, text;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"console/input.cpp", "#include \"door/door.h\"\n#include \"base/text.h\"\n", {}},
      {"console/input.cpp",
       "#include <string>\n#include \"game/round.h\"\n",
       {"console/input.cpp:2 includes game/round.h"}},
      {"console/carrier.cpp",
       "#include \"visit/ways_out.h\"\n",
       {"console/carrier.cpp:1 includes visit/ways_out.h"}},
      {"console/carrier.cpp",
       "#include \"visit/visit.h\"\n",
       {"console/carrier.cpp:1 includes visit/visit.h"}},
      {"records/settlement.cpp",
       "#include \"visit/ways_out.h\"\n",
       {"records/settlement.cpp:1 includes visit/ways_out.h"}},
      {"formats/drop_file.h",
       "#include \"door/door.h\"\n",
       {"formats/drop_file.h:1 includes door/door.h"}},
      {"game/round.cpp", "#include <unistd.h>\n", {"game/round.cpp:1 includes <unistd.h>"}},
      {"platform/files.cpp", "#include <unistd.h>\n#include \"platform/failure.h\"\n", {}},
      {"visit/visit.cpp", "#include \"nowhere.h\"\n", {"visit/visit.cpp:1 includes nowhere.h"}},
      {"main.cpp", "#include <unistd.h>\n#include \"visit/visit.h\"\n", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IncludeViolations(c.path, c.text), c.expected) << c.path << "\n" << c.text;
}

TEST(IncludeOrder, SourceTreeKeepsTheLayerOrder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(ZENDARO_SOURCE_DIR) / "src";
  std::vector<std::string> violations;
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string path = fs::relative(entry.path(), root).generic_string();
    const size_t slash = path.find('/');
    if (slash != std::string::npos) {
      EXPECT_GE(Rank(path.substr(0, slash)), 0) << path << " is in a folder that is no layer";
    }
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& v : IncludeViolations(path, text.str())) violations.push_back(v);
    ++files;
  }
  EXPECT_GT(files, 50);
  EXPECT_THAT(violations, ::testing::IsEmpty());
}

}  // namespace
