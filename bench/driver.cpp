// Whole-process figures of the door: the built program (and, when given, a baseline build of
// another version to compare with) run over a pseudo-terminal in scratch directories,
// driven as a caller would, each figure printed with its method and the plain comparison
// measured in the same run. Writes the table to the file named by --out.
//
//   zendaro_bench_driver --new=BIN [--baseline=BIN] [--out=FILE] [--smoke] [--scratch=DIR]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "env/clock.h"
#include "env/files.h"
#include "formats/player_record.h"
#include "os/monitor_connection.h"
#include "os/posix_files.h"
#include "os/system_clock.h"
#include "records/game_log.h"
#include "support/pty_door.h"
#include "support/pty_pair.h"
#include "support/sample_drop_file.h"

namespace zendaro::bench {
namespace {

namespace fs = std::filesystem;
using test::PtyDoor;

constexpr double kWait = 120;  // a safety bound only
const std::string kEnter = ") to continue? ";
const std::string kBet = "=quit? ";

struct Options {
  std::string baseline, now, out, scratch = "/tmp";
  bool smoke = false;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t at = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
  return v[at];
}

std::string Fmt(const char* format, double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

std::string Ms(double seconds) {
  return seconds < 0.01 ? Fmt("%.2f ms", seconds * 1e3) : Fmt("%.0f ms", seconds * 1e3);
}

std::string Size(double n) {
  if (n >= 1e6) return Fmt("%.0f", n / 1e6) + ",000,000";
  if (n >= 1e3) return Fmt("%.0f", n / 1e3) + ",000";
  return Fmt("%.0f", n);
}

// A numeric field of /proc/PID/`file` ("VmHWM:  1234 kB" -> 1234), or -1.
long ProcField(pid_t pid, const std::string& file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

// /proc/PID/status, /proc/PID/io ("syscr") and /proc/PID/smaps_rollup in kB ("Pss").
long ProcStatus(pid_t pid, const std::string& field) {
  return ProcField(pid, "status", field);
}
long ProcIo(pid_t pid, const std::string& field) {
  return ProcField(pid, "io", field);
}
long Smaps(pid_t pid, const std::string& field) {
  return ProcField(pid, "smaps_rollup", field);
}

// Nanoseconds the process has run on a CPU (/proc/PID/schedstat).
double CpuNs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  in >> ns;
  return ns;
}

double ChildrenCpu() {
  struct rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Starts a command line with its output discarded; its process id.
pid_t StartQuietly(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    std::vector<std::string> store = argv;
    for (auto& a : store) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Runs a command line, discarding its output; the wall time it took.
double TimeCommand(const std::vector<std::string>& argv) {
  double start = MonotonicSeconds();
  pid_t pid = StartQuietly(argv);
  int status;
  waitpid(pid, &status, 0);
  return MonotonicSeconds() - start;
}

// The peak resident size of a command, in MiB.
double PeakOfCommand(const std::vector<std::string>& argv) {
  pid_t pid = StartQuietly(argv);
  int status;
  struct rusage u;
  wait4(pid, &status, 0, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A scratch door directory, removed with everything in it.
class Scratch {
 public:
  explicit Scratch(const std::string& base) {
    std::string templ = base + "/zendaro-bench-XXXXXX";
    char* made = mkdtemp(templ.data());
    path_ = made ? made : "";
  }
  ~Scratch() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

// The caller of the sample drop file, JOHN SMITH, with this many minutes.
std::string DropFile() {
  return test::SampleDropFile().Minutes(60).Credit(0).bytes;
}

void WriteDoorFiles(const Scratch& dir) {
  dir.Write("ZENDARO", "none\r\nyes\r\nyes\r\n");
  dir.Write("ZENDARO.INI", "BbsName = Bench BBS\r\n");
  dir.Write("PCBOARD.SYS", DropFile());
}

// `players` records with balances full of ties; the caller JOHN SMITH is the last one, so
// finding him takes the whole file.
void WritePlayers(const Scratch& dir, size_t players) {
  std::mt19937 random(1);
  std::string bytes;
  bytes.reserve(players * kPlayerRecordSize);
  for (size_t i = 1; i < players; ++i) {
    PlayerRecord r{"P" + std::to_string(i), "X", static_cast<float>(random() % 500), "5", "y"};
    bytes += EncodePlayer(r);
  }
  bytes += EncodePlayer(PlayerRecord{"JOHN", "Smith", 100000, "5", "y"});
  dir.Write("ZENUSERS", bytes);
}

// `entries` log entries, one day each 1,000 entries from 01-01-1990 on; the date of entry k.
std::string LogDate(size_t k) {
  const size_t day = k / 1000;  // days since the first
  const int year = 1990 + static_cast<int>(day / 360);
  const int month = static_cast<int>((day % 360) / 30) + 1;
  const int dom = static_cast<int>(day % 30) + 1;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", month, dom, year);
  return buf;
}

void WriteLog(const Scratch& dir, size_t entries) {
  std::ofstream out(dir.File("ZENDARO.LOG"), std::ios::binary);
  std::string block;
  for (size_t k = 0; k < entries; ++k) {
    block += "\r\nOn " + LogDate(k) + " at 12:00:00 -\r\nP" + std::to_string(k % 1000) +
             " X played The Dealer for score and won $ 50.\r\n";
    if (block.size() > (1 << 20)) {
      out << block;
      block.clear();
    }
  }
  out << block;
}

// Starts the door in `dir` on a pty as its standard input and output.
std::unique_ptr<PtyDoor> Start(const Scratch& dir, const std::string& binary) {
  auto door = std::make_unique<PtyDoor>(PtyDoor::Mode::kStdio);
  if (!door->Start(dir.path(), {"PCBOARD.SYS"}, {"PATH=/usr/bin:/bin", "TERM=dumb"}, binary))
    return nullptr;
  return door;
}

// Waits for `text`; says what the door showed instead when it does not come.
bool Await(PtyDoor& door, const std::string& text) {
  if (door.Expect(text, kWait)) return true;
  const std::string& out = door.Output();
  std::fprintf(stderr, "bench: no \"%s\" in time; the door said:\n%s\n", text.c_str(),
               out.substr(out.size() > 2000 ? out.size() - 2000 : 0).c_str());
  return false;
}

bool Answer(PtyDoor& door, const std::string& prompt, const std::string& reply) {
  if (!door.Expect(prompt, kWait)) {
    std::fprintf(stderr, "bench: no \"%s\" in time; the door said:\n%s\n", prompt.c_str(),
                 door.Output()
                     .substr(door.Output().size() > 2000 ? door.Output().size() - 2000 : 0)
                     .c_str());
    return false;
  }
  door.Send(reply);
  return true;
}

// Banner, title, no instructions, then the results offer.
bool Opening(PtyDoor& door) {
  return Answer(door, kEnter, "\r") && Answer(door, kEnter, "\r") && Answer(door, "=no? ", "\r");
}

// ---- the figures ----

struct Row {
  std::string what, baseline, now, limit, goal, method;
};
std::vector<Row> g_rows;

void Report(const Row& row) {
  std::printf("%s | baseline %s | new %s | limit %s | goal %s | %s\n", row.what.c_str(),
              row.baseline.c_str(), row.now.c_str(), row.limit.c_str(), row.goal.c_str(),
              row.method.c_str());
  std::fflush(stdout);
  g_rows.push_back(row);
}

struct Echo {
  double median = 0, p99 = 0, worst = 0;
  int over20ms = 0, keys = 0;
};

// The figures of a run of echo times, in seconds.
Echo EchoOf(const std::vector<double>& times) {
  Echo e;
  e.keys = static_cast<int>(times.size());
  e.median = Median(times);
  e.p99 = Percentile(times, 0.99);
  e.worst = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
  for (double t : times)
    if (t > 0.02) ++e.over20ms;
  return e;
}

// The next key follows its echo after 0 to 300 us, as a quick typist's does, so keys arrive at
// every moment of the door's pass after an echo, not only while it waits. The C echo gets the
// same pauses: a process woken from a short sleep and one kept busy are not alike.
void TypistPause(std::mt19937& random) {
  const double gap = static_cast<double>(random() % 300) * 1e-6;
  for (double until = MonotonicSeconds() + gap; MonotonicSeconds() < until;) {
  }
}

// Keys typed at the results-date prompt, each echoed; a key and an erase in turn keep the
// reply short. Each key's time is from its write to the arrival of its whole echo.
Echo EchoOfDoor(const std::string& binary, const Options& o, int keys) {
  Scratch dir(o.scratch);
  WriteDoorFiles(dir);
  auto door = Start(dir, binary);
  if (!door || !Opening(*door) || !Answer(*door, "=yes? ", "\r") || !Await(*door, "=all? "))
    return Echo{};
  std::vector<double> times;
  std::mt19937 random(3);
  for (int i = 0; i < keys; ++i) {
    TypistPause(random);
    const bool erase = i % 2;
    const std::string key = erase ? "\b" : "a";
    const std::string echo = erase ? "\b \b" : "\x1b[1;35ma";
    double start = MonotonicSeconds();
    door->Send(key);
    if (!door->Expect(echo, 5)) break;
    times.push_back(MonotonicSeconds() - start);
  }
  door->HangUp();
  door->WaitExit(kWait);
  return EchoOf(times);
}

// The same over a C echo: read a byte, write it back.
Echo EchoOfC(int keys) {
  test::PtyPair pty;
  pid_t pid = fork();
  if (pid == 0) {
    ::close(pty.master());
    setsid();
    int fd = ::open(pty.slavePath().c_str(), O_RDWR);
    struct termios t;
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    char c;
    while (read(fd, &c, 1) == 1) {
      if (c == 'a') {
        (void)!write(fd, "\x1b[1;35ma", 8);
      } else {
        (void)!write(fd, "\b \b", 3);
      }
    }
    _exit(0);
  }
  std::vector<double> times;
  std::string got;
  std::mt19937 random(3);
  for (int i = 0; i < keys; ++i) {
    TypistPause(random);
    const bool erase = i % 2;
    const std::string echo = erase ? "\b \b" : "\x1b[1;35ma";
    double start = MonotonicSeconds();
    pty.WriteMaster(erase ? "\b" : "a");
    std::string r = pty.ReadMaster(echo.size(), 5.0);
    if (r.size() < echo.size()) break;
    times.push_back(MonotonicSeconds() - start);
  }
  pty.CloseMaster();
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  return EchoOf(times);
}

std::string EchoText(const Echo& e) {
  if (e.keys == 0) return "n/a";
  return "median " + Fmt("%.0f", e.median * 1e6) + " us, p99 " + Ms(e.p99) + ", slowest " +
         Ms(e.worst) + ", " + std::to_string(e.over20ms) + " of " + std::to_string(e.keys) +
         " keys over 20 ms";
}

void FigureEcho(const Options& o) {
  const int keys = o.smoke ? 200 : 100000;
  // A baseline that stalls on a key loses up to a second each time: it gets fewer keys.
  const int baselineKeys = o.smoke ? 50 : 3000;
  Echo c = EchoOfC(keys);
  Echo now = EchoOfDoor(o.now, o, keys);
  Echo baseline = o.baseline.empty() ? Echo{} : EchoOfDoor(o.baseline, o, baselineKeys);
  Report({"a typed key's echo over a pty", EchoText(baseline), EchoText(now),
          "C echo: " + EchoText(c),
          "median <= 1.2 x the C echo; no stall over 20 ms in 100,000 keys",
          "key and erase in turn at the results-date prompt, write to whole echo; baseline over " +
              std::to_string(baselineKeys) + " keys"});
}

struct Visit {
  double cpu = -1, toList = -1, toOffer = -1;
  long writes = -1, reads = -1, peakKiB = -1;
  bool ok = false;
};

// A Score visit of a known caller against The Dealer: `rounds` bets of $1, then quit, the
// rankings declined. Times: from choosing Score to the first page of the opponent list, and
// from quitting to the rankings offer. Counts at the rankings offer.
Visit RunVisit(const std::string& binary, const Options& o, size_t players, int rounds) {
  Visit v;
  Scratch dir(o.scratch);
  WriteDoorFiles(dir);
  WritePlayers(dir, players);
  const double cpuBefore = ChildrenCpu();
  auto door = Start(dir, binary);
  if (!door || !Opening(*door) || !Answer(*door, "=yes? ", "n\r") || !Await(*door, "=S(core)? "))
    return v;
  double start = MonotonicSeconds();
  door->Send("s\r");
  // The first page: a pause of a long list, or the choice after a short one.
  const std::string firstPage = players > 40 ? ")elp? " : "=0? ";
  if (!Await(*door, firstPage)) return v;
  v.toList = MonotonicSeconds() - start;
  if (players > 40) {
    door->Send("n\r");
    if (!Await(*door, "=0? ")) return v;
  }
  door->Send("\r");
  for (int r = 0; r < rounds; ++r) {
    if (!Answer(*door, kBet, "1\r") || !Answer(*door, "=no? ", "\r") ||
        !Answer(*door, kEnter, "\r"))
      return v;
  }
  if (!Answer(*door, kBet, "\r") || !Await(*door, "=no? ")) return v;
  start = MonotonicSeconds();
  door->Send("y\r");
  if (!Await(*door, "=yes? ")) return v;
  v.toOffer = MonotonicSeconds() - start;
  v.writes = ProcIo(door->pid(), "syscw");
  v.reads = ProcIo(door->pid(), "syscr");
  v.peakKiB = ProcStatus(door->pid(), "VmHWM");
  door->Send("n\r");
  door->WaitExit(kWait);
  v.cpu = ChildrenCpu() - cpuBefore;
  v.ok = true;
  return v;
}

struct VisitFigures {
  double cpu, toList, toOffer, peakMiB;
  long writes, reads;
};

VisitFigures Visits(const std::string& binary, const Options& o, size_t players, int rounds,
                    int runs) {
  std::vector<double> cpu, list, offer, peak, writes, reads;
  for (int i = 0; i < runs; ++i) {
    Visit v = RunVisit(binary, o, players, rounds);
    if (!v.ok) continue;
    cpu.push_back(v.cpu);
    list.push_back(v.toList);
    offer.push_back(v.toOffer);
    peak.push_back(static_cast<double>(v.peakKiB) / 1024.0);
    writes.push_back(static_cast<double>(v.writes));
    reads.push_back(static_cast<double>(v.reads));
  }
  if (cpu.empty()) return {-1, -1, -1, -1, -1, -1};
  return {Median(cpu),
          Median(list),
          Median(offer),
          Median(peak),
          static_cast<long>(Median(writes)),
          static_cast<long>(Median(reads))};
}

void FigureVisitCpu(const Options& o) {
  const int runs = o.smoke ? 1 : 5;
  auto text = [](const VisitFigures& f) {
    if (f.cpu < 0) return std::string("n/a");
    return Ms(f.cpu) + " CPU; " + std::to_string(f.writes) + " writes, " + std::to_string(f.reads) +
           " reads";
  };
  VisitFigures now = Visits(o.now, o, 10, 20, runs);
  VisitFigures baseline = o.baseline.empty() ? VisitFigures{-1, -1, -1, -1, -1, -1}
                                             : Visits(o.baseline, o, 10, 20, runs);
  Report({"a 20-round visit, CPU", text(baseline), text(now), "-",
          "<= 10 ms; one write per screen or prompt",
          "whole visit of a known caller on a pty, 10 players, 20 bets of $1, quit, rankings "
          "declined; "
          "CPU of the reaped child (user + system), read and write calls from /proc/PID/io at the "
          "rankings offer; median of " +
              std::to_string(runs)});
}

// A C name scan of the player file: 1 MiB reads, the names compared in place.
double CNameScan(const std::string& path) {
  double start = MonotonicSeconds();
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buf(36 * 29127);
  size_t found = 0;
  for (;;) {
    ssize_t n = read(fd, buf.data(), buf.size());
    if (n <= 0) break;
    for (ssize_t i = 0; i + 36 <= n; i += 36)
      if (std::memcmp(buf.data() + i, "JOHN", 4) == 0 && buf[i + 4] == ' ' &&
          std::memcmp(buf.data() + i + 15, "Smith", 5) == 0)
        ++found;
  }
  ::close(fd);
  return found ? MonotonicSeconds() - start : -1;
}

// A stable sort of 8-byte keys, balance then record.
double KeySort(size_t players) {
  std::mt19937 random(1);
  struct Key {
    float balance;
    uint32_t record;
  };
  std::vector<Key> keys(players);
  for (size_t i = 0; i < players; ++i)
    keys[i] = {static_cast<float>(random() % 500), static_cast<uint32_t>(i)};
  double start = MonotonicSeconds();
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Key& a, const Key& b) { return a.balance > b.balance; });
  return MonotonicSeconds() - start;
}

void FigurePlayers(const Options& o) {
  std::vector<size_t> sizes =
      o.smoke ? std::vector<size_t>{1000} : std::vector<size_t>{1000, 100000, 1000000};
  const int runs = o.smoke ? 1 : 3;
  for (size_t n : sizes) {
    Scratch files(o.scratch);
    WritePlayers(files, n);
    std::vector<double> cat, scan, sort;
    for (int i = 0; i < runs; ++i) {
      cat.push_back(TimeCommand({"cat", files.File("ZENUSERS")}));
      scan.push_back(CNameScan(files.File("ZENUSERS")));
      sort.push_back(KeySort(n));
    }
    VisitFigures now = Visits(o.now, o, n, 1, runs);
    VisitFigures baseline = o.baseline.empty() ? VisitFigures{-1, -1, -1, -1, -1, -1}
                                               : Visits(o.baseline, o, n, 1, runs);
    auto ms = [](double s) { return s < 0 ? std::string("n/a") : Ms(s); };
    const std::string size = Size(static_cast<double>(n)) + " players";
    Report({size + ": shuffle to the first opponent page", ms(baseline.toList), ms(now.toList),
            "cat of the " + Fmt("%.0f", static_cast<double>(n) * 36 / 1e6) + " MB file " +
                ms(Median(cat)) + "; a C name scan " + ms(Median(scan)),
            "<= 100 ms at 1,000,000",
            "Score chosen to the first More prompt of the list (or the choice), caller last in the "
            "file; median of " +
                std::to_string(runs)});
    Report({size + ": quit to the rankings offer (settle, load, sort)", ms(baseline.toOffer),
            ms(now.toOffer), "a stable sort of 8-byte keys " + ms(Median(sort)),
            "<= 300 ms at 1,000,000, the ranking byte-identical",
            "quit confirmed to the rankings offer; median of " + std::to_string(runs)});
    auto mib = [](double m) { return m < 0 ? std::string("n/a") : Fmt("%.1f MiB", m); };
    Report({size + ": peak memory of a visit", mib(baseline.peakMiB), mib(now.peakMiB), "-",
            "<= 40 MiB at 1,000,000",
            "VmHWM at the rankings offer, after the lookup, the list, the settlement and the "
            "ranking; median of " +
                std::to_string(runs)});
  }
}

struct Listing {
  double toFirst = -1, peakMiB = -1;
};

// The results listing from `date`: from sending the date to the first line shown.
Listing RunListing(const std::string& binary, const Scratch& dir, const std::string& date,
                   const Options& o) {
  (void)o;
  Listing l;
  dir.Write("PCBOARD.SYS", DropFile());
  auto door = Start(dir, binary);
  if (!door || !Opening(*door) || !Answer(*door, "=yes? ", "\r") || !Await(*door, "=all? "))
    return l;
  double start = MonotonicSeconds();
  door->Send(date + "\r");
  if (!Await(*door, "On " + date)) return l;
  l.toFirst = MonotonicSeconds() - start;
  // The listing runs on to its first pause; its peak memory is then known.
  Await(*door, ")elp? ");
  l.peakMiB = static_cast<double>(ProcStatus(door->pid(), "VmHWM")) / 1024.0;
  door->HangUp();
  door->WaitExit(kWait);
  return l;
}

void FigureListing(const Options& o) {
  std::vector<size_t> sizes =
      o.smoke ? std::vector<size_t>{10000} : std::vector<size_t>{10000, 1000000, 10000000};
  for (size_t n : sizes) {
    Scratch dir(o.scratch);
    WriteDoorFiles(dir);
    WriteLog(dir, n);
    const double mb = static_cast<double>(fs::file_size(dir.File("ZENDARO.LOG"))) / 1e6;
    const std::string nearEnd = LogDate(n - 500), nearStart = LogDate(1500);
    // A baseline that reads the whole log takes tens of seconds at ten million entries: one
    // run there.
    const int runs = o.smoke ? 1 : 3;
    const int baselineRuns = o.smoke ? 1 : n >= 10000000 ? 1 : 3;
    for (const auto& [where, date] :
         {std::pair{"near the end", nearEnd}, std::pair{"near the start", nearStart}}) {
      std::vector<double> grep, cat, now, nowPeak, baseline, baselinePeak;
      double grepPeak = 0;
      for (int i = 0; i < runs; ++i) {
        grep.push_back(TimeCommand({"grep", "-m1", "-F", "On " + date, dir.File("ZENDARO.LOG")}));
        cat.push_back(TimeCommand({"cat", dir.File("ZENDARO.LOG")}));
        Listing l = RunListing(o.now, dir, date, o);
        now.push_back(l.toFirst);
        nowPeak.push_back(l.peakMiB);
      }
      grepPeak = PeakOfCommand({"grep", "-m1", "-F", "On " + date, dir.File("ZENDARO.LOG")});
      for (int i = 0; !o.baseline.empty() && i < baselineRuns; ++i) {
        Listing l = RunListing(o.baseline, dir, date, o);
        baseline.push_back(l.toFirst);
        baselinePeak.push_back(l.peakMiB);
      }
      auto text = [](const std::vector<double>& t, const std::vector<double>& p) {
        if (t.empty() || Median(t) < 0) return std::string("n/a");
        return Ms(Median(t)) + ", peak " + Fmt("%.1f MiB", Median(p));
      };
      Report({"results listing, " + Size(static_cast<double>(n)) + " entries (" + Fmt("%.0f", mb) +
                  " MB): to the first line from a date " + where,
              text(baseline, baselinePeak), text(now, nowPeak),
              "grep -m1 to the date " + Ms(Median(grep)) + " in " + Fmt("%.1f MiB", grepPeak) +
                  "; cat " + Ms(Median(cat)),
              "<= 2 x grep -m1 near the end, <= 50 ms near the start, peak <= 16 MiB at any size",
              "date sent to its entry's date line shown; VmHWM at the first pause; median of " +
                  std::to_string(runs) + " (baseline " + std::to_string(baselineRuns) + ")"});
    }
  }
}

struct PageRead {
  double seconds = -1, addedMiB = -1, peakMiB = -1;
  size_t games = 0;
};

// The scores page's read of the last 20 games, in a child of its own so that its memory is
// its own: the child's peak is reset (clear_refs 5) just before the read, so the peak after it
// less the resident size before is what the read took on top of what the process held.
PageRead ReadLastGames(const std::string& log) {
  PageRead r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    PosixFiles files;
    auto file = files.Open(log, OpenMode::kRead);
    const double before = static_cast<double>(ProcStatus(getpid(), "VmRSS"));
    std::ofstream("/proc/self/clear_refs") << "5";
    const double start = MonotonicSeconds();
    const size_t games = LastGames(*file, 20).size();
    PageRead out;
    out.seconds = MonotonicSeconds() - start;
    out.peakMiB = static_cast<double>(ProcStatus(getpid(), "VmHWM")) / 1024.0;
    out.addedMiB = out.peakMiB - before / 1024.0;
    out.games = games;
    if (write(fds[1], &out, sizeof out) != static_cast<ssize_t>(sizeof out)) _exit(1);
    _exit(0);
  }
  ::close(fds[1]);
  if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = PageRead{};
  ::close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  return r;
}

void FigureScoresPage(const Options& o) {
  std::vector<size_t> sizes =
      o.smoke ? std::vector<size_t>{10000} : std::vector<size_t>{10000, 10000000};
  for (size_t n : sizes) {
    Scratch dir(o.scratch);
    WriteLog(dir, n);
    const std::string log = dir.File("ZENDARO.LOG");
    const double mb = static_cast<double>(fs::file_size(log)) / 1e6;
    const int runs = o.smoke ? 1 : 5;
    std::vector<double> now, added, peak, tail;
    size_t games = 0;
    for (int i = 0; i < runs; ++i) {
      PageRead r = ReadLastGames(log);
      if (r.seconds < 0) continue;
      now.push_back(r.seconds);
      added.push_back(r.addedMiB);
      peak.push_back(r.peakMiB);
      games = r.games;
      tail.push_back(TimeCommand({"tail", "-n", "60", log}));
    }
    const std::string text = now.empty() || games != 20
                                 ? std::string("n/a")
                                 : Ms(Median(now)) + ", " + Fmt("%.2f MiB", Median(added)) +
                                       " on top of the process (" + Fmt("%.1f MiB", Median(peak)) +
                                       " peak in all)";
    Report({"scores page, " + Size(static_cast<double>(n)) + " entries (" + Fmt("%.0f", mb) +
                " MB): the last 20 games read",
            "-", text, "tail -n 60 of the log " + Ms(Median(tail)),
            "<= 50 ms and <= 16 MiB on a 10,000,000-entry log",
            "LastGames on the log from its end backwards, in a child process: wall time, and "
            "VmHWM after (reset by clear_refs just before) less VmRSS before; median of " +
                std::to_string(runs)});
  }
}

// What an idle process cost over the window: CPU from /proc/PID/schedstat, wake-ups as its
// voluntary context switches (each sleep it comes back from is one).
struct Idle {
  double cpuPercent = -1, seconds = 0;
  long wakeups = -1;
  double rssMiB = -1, privateKiB = -1, dirtyKiB = -1;
};

// One process under watch: its readings at the start of the window.
struct Watched {
  pid_t pid = -1;
  double cpu0 = 0, t0 = 0;
  long wake0 = 0;
  void Begin() {
    cpu0 = CpuNs(pid);
    wake0 = ProcStatus(pid, "voluntary_ctxt_switches");
    t0 = MonotonicSeconds();
  }
  Idle End(bool memory) const {
    Idle r;
    if (pid <= 0) return r;
    r.seconds = MonotonicSeconds() - t0;
    r.cpuPercent = 100.0 * (CpuNs(pid) - cpu0) / 1e9 / r.seconds;
    r.wakeups = ProcStatus(pid, "voluntary_ctxt_switches") - wake0;
    if (memory) {
      r.rssMiB = static_cast<double>(ProcStatus(pid, "VmRSS")) / 1024.0;
      r.privateKiB = static_cast<double>(Smaps(pid, "Private_Dirty") + Smaps(pid, "Private_Clean"));
      r.dirtyKiB = static_cast<double>(Smaps(pid, "Private_Dirty"));
    }
    return r;
  }
};

// A door idle at a prompt (the results offer) with 60 minutes left.
struct IdleDoor {
  std::unique_ptr<Scratch> dir;
  std::unique_ptr<PtyDoor> door;
  Watched watched;
  bool Start(const std::string& binary, const Options& o) {
    dir = std::make_unique<Scratch>(o.scratch);
    WriteDoorFiles(*dir);
    door = bench::Start(*dir, binary);
    if (!door || !Opening(*door) || !Await(*door, "=yes? ")) return false;
    watched.pid = door->pid();
    return true;
  }
  void Stop() {
    if (!door) return;
    door->HangUp();
    door->WaitExit(kWait);
  }
};

// The SysOp's monitor attached to a node: the first screen taken, later frames read as they
// come (with nothing changing, only the status clock's minutes).
struct AttachedMonitor {
  MonitorConnection conn;
  int frames = 0;
  bool Attach(const Scratch& dir) {
    const std::vector<int> nodes = MonitorSocketNodes(dir.path());
    std::string error;
    if (nodes.empty() || !conn.Connect(MonitorSocketPath(dir.path(), nodes.front()), &error))
      return false;
    Frame f;
    if (!conn.WaitFrame(kWait, &f) || f.type != FrameType::kHello) return false;
    conn.Send(FrameType::kAttach);
    return conn.WaitFrame(kWait, &f) && f.type == FrameType::kScreen;
  }
  // Reads frames until `until` (monotonic seconds).
  void ReadUntil(double until) {
    Frame f;
    for (double left = until - MonotonicSeconds(); left > 0; left = until - MonotonicSeconds())
      if (conn.WaitFrame(left, &f)) ++frames;
  }
};

// The plain C program beside them: poll() on its standard input (a pty) once a second.
struct IdlePoller {
  test::PtyPair pty;
  pid_t pid = -1;
  bool Start() {
    if (!pty.ok()) return false;
    pid = fork();
    if (pid == 0) {
      setsid();
      int fd = ::open(pty.slavePath().c_str(), O_RDWR);
      dup2(fd, 0);
      execl(ZENDARO_BENCH_POLLER, ZENDARO_BENCH_POLLER, static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid > 0;
  }
  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
  }
};

// `nodes` doors idle at a prompt at once: their proportional set sizes summed, in MiB.
double NodesPss(const std::string& binary, const Options& o, int nodes) {
  std::vector<std::unique_ptr<Scratch>> dirs;
  std::vector<std::unique_ptr<PtyDoor>> doors;
  for (int i = 0; i < nodes; ++i) {
    dirs.push_back(std::make_unique<Scratch>(o.scratch));
    WriteDoorFiles(*dirs.back());
    auto door = Start(*dirs.back(), binary);
    if (!door || !Opening(*door) || !Await(*door, "=yes? ")) return -1;
    doors.push_back(std::move(door));
  }
  long pss = 0;
  for (auto& d : doors) pss += Smaps(d->pid(), "Pss");
  for (auto& d : doors) {
    d->HangUp();
    d->WaitExit(kWait);
  }
  return static_cast<double>(pss) / 1024.0;
}

std::string IdleCost(const Idle& i) {
  if (i.cpuPercent < 0) return "n/a";
  return Fmt("%.5f %% of a core", i.cpuPercent) + ", " + std::to_string(i.wakeups) +
         " wake-ups in " + Fmt("%.0f s", i.seconds);
}

// The new door idle alone and with a monitor attached, the baseline, and the C poller, all in
// the same window, so each figure sees the same machine.
void FigureIdle(const Options& o) {
  const double seconds = o.smoke ? 2 : 180;
  const int nodes = o.smoke ? 2 : 64;
  IdleDoor now, monitored, baseline;
  AttachedMonitor monitor;
  IdlePoller poller;
  bool ok = now.Start(o.now, o);
  bool monitorOk = ok && monitored.Start(o.now, o) && monitor.Attach(*monitored.dir);
  bool baselineOk = !o.baseline.empty() && baseline.Start(o.baseline, o);
  bool pollerOk = poller.Start();
  std::vector<Watched*> all;
  if (ok) all.push_back(&now.watched);
  if (monitorOk) all.push_back(&monitored.watched);
  if (baselineOk) all.push_back(&baseline.watched);
  Watched c;
  c.pid = poller.pid;
  if (pollerOk) all.push_back(&c);
  for (Watched* w : all) w->Begin();
  // Everybody waits; this process reads the monitor's frames meanwhile, as a monitor would.
  const double until = MonotonicSeconds() + seconds;
  if (monitorOk) {
    monitor.ReadUntil(until);
  } else {
    poll(nullptr, 0, static_cast<int>(seconds * 1000));
  }
  const Idle nowIdle = ok ? now.watched.End(true) : Idle{};
  const Idle monitoredIdle = monitorOk ? monitored.watched.End(false) : Idle{};
  const Idle baselineIdle = baselineOk ? baseline.watched.End(true) : Idle{};
  const Idle cIdle = pollerOk ? c.End(false) : Idle{};
  now.Stop();
  monitored.Stop();
  baseline.Stop();
  poller.Stop();
  const double nowPss = NodesPss(o.now, o, nodes);
  const double baselinePss = baselineOk ? NodesPss(o.baseline, o, nodes) : -1;
  auto text = [&](const Idle& i, double pss) {
    if (i.cpuPercent < 0) return std::string("n/a");
    return IdleCost(i) + ", " + Fmt("%.1f MiB resident", i.rssMiB) + " (" +
           Fmt("%.0f KiB private, ", i.privateKiB) + Fmt("%.0f KiB of it written", i.dirtyKiB) +
           "); " + std::to_string(nodes) + " nodes " + Fmt("%.1f MiB PSS", pss);
  };
  const std::string window = Fmt("%.0f s", seconds);
  Report({"idle node", text(baselineIdle, baselinePss), text(nowIdle, nowPss),
          "C poll once a second: " + IdleCost(cIdle),
          "<= 4 wake-ups in 180 s, CPU <= a tenth of the C poller's; 64 nodes <= 20 MiB "
          "proportional set size in all",
          "a node at the results offer with 60 minutes left for " + window +
              ", the C poller on a pty of its own in the same window: CPU from "
              "/proc/PID/schedstat, wake-ups as voluntary context switches from "
              "/proc/PID/status, VmRSS and smaps_rollup (a lone node's private pages include the "
              "clean pages of its program, which nodes share); PSS summed over the nodes idle at "
              "once"});
  Report({"idle node with the monitor attached", "-",
          monitorOk ? IdleCost(monitoredIdle) + ", " + std::to_string(monitor.frames) +
                          " frames to the monitor"
                    : "n/a",
          "C poll once a second: " + IdleCost(cIdle), "the same as without the monitor",
          "as the idle node, in the same window, with a monitor attached over the node's socket "
          "reading every frame sent"});
}

void WriteResults(const Options& o) {
  if (o.out.empty()) return;
  std::ofstream out(o.out);
  std::time_t now = std::time(nullptr);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  out << "# Benchmark of record\n\n";
  out << "Run " << date << " on " << std::thread::hardware_concurrency()
      << " cores. \"baseline\" is the build given to `make bench BASELINE=...` (\"-\" or \"n/a\" "
         "without one); \"new\" is this tree. Each comparison was measured in the same run on the "
         "same files. `make bench` writes this file.\n\n";
  out << "| what | baseline | new | the limit here | goal | method |\n|---|---|---|---|---|---|\n";
  for (const Row& r : g_rows)
    out << "| " << r.what << " | " << r.baseline << " | " << r.now << " | " << r.limit << " | "
        << r.goal << " | " << r.method << " |\n";
}

int Main(int argc, char** argv) {
  Options o;
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) {
      std::string prefix = std::string(name) + "=";
      return a.rfind(prefix, 0) == 0 ? a.substr(prefix.size()) : std::string();
    };
    if (a == "--smoke")
      o.smoke = true;
    else if (!value("--new").empty())
      o.now = value("--new");
    else if (!value("--baseline").empty())
      o.baseline = value("--baseline");
    else if (!value("--out").empty())
      o.out = value("--out");
    else if (!value("--scratch").empty())
      o.scratch = value("--scratch");
    else if (!value("--only").empty())
      only.push_back(value("--only"));
    else {
      std::fprintf(stderr, "usage: %s --new=BIN [--baseline=BIN] [--out=FILE] [--smoke]\n",
                   argv[0]);
      return 2;
    }
  }
  if (o.now.empty()) {
    std::fprintf(stderr, "bench: --new=BIN is needed\n");
    return 2;
  }
  // The door starts in its scratch directory: its program must be named from anywhere.
  o.now = fs::absolute(o.now).string();
  if (!o.baseline.empty()) o.baseline = fs::absolute(o.baseline).string();
  auto want = [&](const std::string& name) {
    return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
  };
  if (want("echo")) FigureEcho(o);
  if (want("visit")) FigureVisitCpu(o);
  if (want("players")) FigurePlayers(o);
  if (want("listing")) FigureListing(o);
  if (want("page")) FigureScoresPage(o);
  if (want("idle")) FigureIdle(o);
  WriteResults(o);
  for (const Row& r : g_rows)
    if (r.now == "n/a") return 1;  // the new program failed to run a figure
  return 0;
}

}  // namespace
}  // namespace zendaro::bench

int main(int argc, char** argv) {
  return zendaro::bench::Main(argc, argv);
}
