// The source folders are layers: src/layers.txt names each folder and the folders below it that
// its files may include. This reads every #include of src/ and names each one against it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each folder with the folders it may include besides its own, in the list's order.
struct Layers {
  std::vector<std::string> order;
  std::map<std::string, std::set<std::string>> allowed;
  // Lines of the list that break its own rule (a folder naming one not above it), with their
  // number.
  std::vector<std::string> faults;
};

Layers ReadLayers(const std::string& text) {
  Layers layers;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string folder, lower;
    words >> folder;
    while (words >> lower) {
      if (!layers.allowed.count(lower))
        layers.faults.push_back("layers.txt:" + std::to_string(number) + ": " + folder + " names " +
                                lower + ", which is not above it");
      layers.allowed[folder].insert(lower);
    }
    layers.allowed[folder];
    layers.order.push_back(folder);
  }
  return layers;
}

// The only folders whose files may include system headers (POSIX, curses).
const std::set<std::string> kSystemFolders = {"os", "app"};

// A system header: a C header of the system (<unistd.h>, <sys/stat.h>, <curses.h>), not one of
// the C++ library (<string>, <cerrno>).
bool SystemHeader(const std::string& header) {
  return header.find('/') != std::string::npos ||
         (header.size() > 2 && header.substr(header.size() - 2) == ".h");
}

// `path` is relative to src/ ("console/input.cpp"). Returns one message per include against
// the layers: "console/input.cpp:7 includes game/round.h".
std::vector<std::string> IncludeViolations(const Layers& layers, const std::string& path,
                                           const std::string& text) {
  std::vector<std::string> found;
  const std::string folder = path.substr(0, path.find('/'));
  const auto own = layers.allowed.find(folder);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string where = path + ":" + std::to_string(number) + " includes ";
    if (line.rfind("#include \"", 0) == 0) {
      const std::string header = line.substr(10, line.find('"', 10) - 10);
      const std::string target = header.substr(0, header.find('/'));
      const bool fine = own != layers.allowed.end() && header.find('/') != std::string::npos &&
                        (target == folder || own->second.count(target));
      if (!fine) found.push_back(where + header);
    } else if (line.rfind("#include <", 0) == 0) {
      const std::string header = line.substr(10, line.find('>', 10) - 10);
      if (SystemHeader(header) && !kSystemFolders.count(folder))
        found.push_back(where + "<" + header + ">");
    }
  }
  return found;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::filesystem::path kSource = std::filesystem::path(ZENDARO_SOURCE_DIR) / "src";

TEST(IncludeOrder, CheckerNamesEveryIncludeAgainstTheLayers) {
  const Layers layers = ReadLayers(ReadFile(kSource / "layers.txt"));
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
      {"records/settlement.cpp",
       "#include \"visit/ways_out.h\"\n",
       {"records/settlement.cpp:1 includes visit/ways_out.h"}},
      // The records work over the files alone: never the caller's screens, nor the Door.
      {"records/rankings.cpp",
       "#include \"env/files.h\"\n#include \"console/output.h\"\n#include \"door/door.h\"\n",
       {"records/rankings.cpp:2 includes console/output.h",
        "records/rankings.cpp:3 includes door/door.h"}},
      {"game/rankings.cpp", "#include \"console/output.h\"\n#include \"records/rankings.h\"\n", {}},
      {"formats/drop_file.h",
       "#include \"door/door.h\"\n#include \"env/files.h\"\n",
       {"formats/drop_file.h:1 includes door/door.h",
        "formats/drop_file.h:2 includes env/files.h"}},
      // System headers: os/ and app/ only.
      {"game/round.cpp", "#include <unistd.h>\n", {"game/round.cpp:1 includes <unistd.h>"}},
      {"wire/telnet_line.cpp",
       "#include <sys/socket.h>\n#include <cerrno>\n",
       {"wire/telnet_line.cpp:1 includes <sys/socket.h>"}},
      {"os/posix_files.cpp", "#include <unistd.h>\n#include \"base/failure.h\"\n", {}},
      // Only app/ includes os/, and os/ builds on the interfaces, not on the visit.
      {"visit/startup.cpp",
       "#include \"os/posix_line.h\"\n",
       {"visit/startup.cpp:1 includes os/posix_line.h"}},
      {"os/posix_line.cpp",
       "#include \"env/line.h\"\n#include \"door/door.h\"\n",
       {"os/posix_line.cpp:2 includes door/door.h"}},
      {"app/main.cpp", "#include <unistd.h>\n#include \"os/posix_line.h\"\n", {}},
      {"visit/visit.cpp", "#include \"nowhere.h\"\n", {"visit/visit.cpp:1 includes nowhere.h"}},
      {"platform/files.cpp",
       "#include \"base/text.h\"\n",
       {"platform/files.cpp:1 includes base/text.h"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IncludeViolations(layers, c.path, c.text), c.expected) << c.path << "\n" << c.text;
}

TEST(IncludeOrder, LayerListNamesOnlyFoldersAboveEach) {
  EXPECT_THAT(ReadLayers(ReadFile(kSource / "layers.txt")).faults, ::testing::IsEmpty());
  EXPECT_THAT(ReadLayers("base\nwire base env\nenv base\n").faults,
              ::testing::ElementsAre("layers.txt:2: wire names env, which is not above it"));
}

TEST(IncludeOrder, SourceTreeKeepsTheLayers) {
  namespace fs = std::filesystem;
  const Layers layers = ReadLayers(ReadFile(kSource / "layers.txt"));
  std::vector<std::string> violations;
  std::set<std::string> folders;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSource)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string path = fs::relative(entry.path(), kSource).generic_string();
    const std::string folder = path.substr(0, path.find('/'));
    folders.insert(folder);
    EXPECT_TRUE(layers.allowed.count(folder)) << path << " is in a folder that is no layer";
    for (const std::string& v : IncludeViolations(layers, path, ReadFile(entry.path())))
      violations.push_back(v);
  }
  EXPECT_EQ(folders.size(), layers.order.size()) << "every layer holds files";
  EXPECT_THAT(violations, ::testing::IsEmpty());
}

}  // namespace
