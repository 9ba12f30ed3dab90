// In-process figures of the door's heavy steps, each beside the plain C (or standard
// library) way of doing the same work on the same data:
//   the ranking sort of balance keys          vs a stable sort of the same 8-byte keys
//   the walk through the player file          vs 1 MiB reads and a loop over the records
//   the results listing's line reader         vs read() and memchr over the same log
//   the search for the entry to list from     vs the same
// Sizes: 1,000 / 100,000 / 1,000,000 players; 10,000 / 1,000,000 log entries (ten million
// entries are measured whole-process by the driver).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "door/door.h"
#include "env/files.h"
#include "formats/player_record.h"
#include "os/posix_files.h"
#include "records/line_reader.h"
#include "records/player_file.h"
#include "records/rankings.h"

namespace zendaro {
namespace {

std::vector<RankingKey> Keys(size_t n) {
  std::mt19937 random(1);
  std::vector<RankingKey> keys(n);
  for (size_t i = 0; i < n; ++i)
    keys[i] = {static_cast<float>(random() % 500), static_cast<uint32_t>(i)};
  return keys;
}

void BM_RankingSort(benchmark::State& state) {
  const std::vector<RankingKey> keys = Keys(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<RankingKey> k = keys;
    SortRankingTable(k);
    benchmark::DoNotOptimize(k.data());
  }
}
BENCHMARK(BM_RankingSort)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_StableSortOfKeys(benchmark::State& state) {
  const std::vector<RankingKey> keys = Keys(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<RankingKey> k = keys;
    std::stable_sort(k.begin(), k.end(), [](const RankingKey& a, const RankingKey& b) {
      return a.balance > b.balance;
    });
    benchmark::DoNotOptimize(k.data());
  }
}
BENCHMARK(BM_StableSortOfKeys)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Scratch files, made once per size and removed at exit.
struct ScratchFiles {
  std::filesystem::path dir;
  ScratchFiles() {
    std::string templ = (std::filesystem::temp_directory_path() / "zendaro-inproc-XXXXXX").string();
    dir = mkdtemp(templ.data());
  }
  ~ScratchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string Players(size_t n) {
    std::string path = (dir / ("players" + std::to_string(n))).string();
    if (!std::filesystem::exists(path)) {
      std::string bytes;
      for (size_t i = 0; i < n; ++i)
        bytes +=
            EncodePlayer({"P" + std::to_string(i), "X", static_cast<float>(i % 500), "5", "y"});
      std::ofstream(path, std::ios::binary) << bytes;
    }
    return path;
  }
  std::string Log(size_t n) {
    std::string path = (dir / ("log" + std::to_string(n))).string();
    if (!std::filesystem::exists(path)) {
      std::ofstream out(path, std::ios::binary);
      for (size_t k = 0; k < n; ++k)
        out << "\r\nOn 01-01-1990 at 12:00:00 -\r\nP" << k % 1000
            << " X played The Dealer for score and won $ 50.\r\n";
    }
    return path;
  }
};
ScratchFiles& Scratch() {
  static ScratchFiles files;
  return files;
}

void BM_ScanPlayers(benchmark::State& state) {
  const std::string path = Scratch().Players(static_cast<size_t>(state.range(0)));
  PosixFiles files;
  for (auto _ : state) {
    auto file = files.Open(path, OpenMode::kRead);
    double sum = 0;
    ScanPlayers(*file, [&](int, std::string_view bytes) {
      sum += DecodeBalance(bytes);
      return true;
    });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ScanPlayers)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CScanOfRecords(benchmark::State& state) {
  const std::string path = Scratch().Players(static_cast<size_t>(state.range(0)));
  std::vector<char> buf(36 * 29127);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    double sum = 0;
    for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;)
      for (ssize_t i = 0; i + 36 <= n; i += 36) {
        float b;
        std::memcpy(&b, buf.data() + i + 30, 4);
        sum += b;
      }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CScanOfRecords)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LineReader(benchmark::State& state) {
  const std::string path = Scratch().Log(static_cast<size_t>(state.range(0)));
  PosixFiles files;
  for (auto _ : state) {
    auto file = files.Open(path, OpenMode::kRead);
    LineReader reader(*file);
    size_t colons = 0;
    for (std::string_view line; reader.Next(&line);)
      colons += line.find(':') != std::string_view::npos;
    benchmark::DoNotOptimize(colons);
  }
}
BENCHMARK(BM_LineReader)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The search for the entry to list from: every line holding a colon, judged by its head.
void BM_ResultsSearch(benchmark::State& state) {
  const std::string path = Scratch().Log(static_cast<size_t>(state.range(0)));
  PosixFiles files;
  for (auto _ : state) {
    auto file = files.Open(path, OpenMode::kRead);
    LineReader reader(*file);
    size_t questions = 0;
    std::string_view line;
    const bool found = reader.NextHoldingWhere(
        ':', 13,
        [&](std::string_view head) {
          ++questions;
          return head.substr(3) == "12-31-1999";
        },
        &line);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(questions);
  }
}
BENCHMARK(BM_ResultsSearch)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CMemchrLines(benchmark::State& state) {
  const std::string path = Scratch().Log(static_cast<size_t>(state.range(0)));
  std::vector<char> buf(256 * 1024);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    size_t lines = 0;
    for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;)
      for (const char* p = buf.data();
           (p = static_cast<const char*>(std::memchr(p, '\n', buf.data() + n - p))); ++p)
        ++lines;
    ::close(fd);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_CMemchrLines)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zendaro

BENCHMARK_MAIN();
