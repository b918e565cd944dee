// The benchmark tables of `make bench`: every workload run by Dovrake and by
// the system-call floors (floor/floor.cc: the fair floor, which makes each
// message complete or not at all and takes the busy flags; the
// exclusive-create floor of before on tmpfs, the group floor on disk) on the
// same fixture, alternating, each run on a fresh copy.
//
// For each workload the runner writes a master fixture (a drive C: with
// DOVRAKE.CFG, NETMAIL, OUT and what the workload needs), then for each
// repetition copies it and runs Dovrake, the fair floor and the exclusive
// floor, each on its own copy, checking after every run that the expected
// number of messages exists (and no flow file or busy flag is left, where
// one was converted). It reports the medians, the peak resident memory of
// the Dovrake runs (wait4's ru_maxrss), the system calls and fsyncs of one
// more run of Dovrake and of the fair floor under `strace -c -f`, and for
// the workloads marked so their instructions under callgrind.
//
// The first table has its fixtures on DIR (tmpfs, where an fsync costs next
// to nothing), each row with its target ratio to the fair floor and whether
// it is met; then the peer row (Debian's crashmail tossing 10,000 netmails
// beside Dovrake's conversion of as many lines, where /usr/bin/crashmail is
// installed); the disk table runs the disk workloads on DISK_DIR, timed
// only, against the group floor (the fair floor in Dovrake's batches).
//
// Usage: bench_runner [--dovrake PATH] [--floor PATH] [--reps N]
//                     [--dir DIR|none] [--disk-dir DISK_DIR|none] [--disk-reps N]
//                     [--only NAME[,NAME...]]   (peer: the peer row)
// DIR defaults to /dev/shm (else /tmp; TMPDIR works too), DISK_DIR to
// /var/tmp when that is no tmpfs. Console output of Dovrake goes to
// /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A Dovrake run shorter than this (seconds) marks a short workload.
constexpr double kShortRun = 0.1;

// The ratio to the group floor that the disk workloads are to stay within.
constexpr double kDiskTarget = 1.05;

// The directory of the fixtures of the table being run, removed on every way
// out.
fs::path g_base;

void RemoveFixtures() {
  if (!g_base.empty()) {
    std::error_code ec;
    fs::remove_all(g_base, ec);
  }
}

// --- Fixtures ---

constexpr int kHeaderSize = 190;

void Put16(unsigned char* p, int v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

void WriteFile(const fs::path& path, const void* data, std::size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) {
    std::perror(path.c_str());
    std::exit(2);
  }
  close(fd);
}

void WriteText(const fs::path& path, const std::string& s) {
  WriteFile(path, s.data(), s.size());
}

// A stored message: header only, unsent, with the given subject.
void WriteStored(const fs::path& netmail, int number, const std::string& subject, int net,
                 int node) {
  unsigned char h[kHeaderSize] = {};
  std::memcpy(h, "ARCmail", 7);
  std::memcpy(h + 36, "SysOp", 5);
  std::memcpy(h + 72, subject.data(), std::min<std::size_t>(subject.size(), 71));
  std::memcpy(h + 144, "05 Mar 91  14:07:09", 19);
  Put16(h + 166, node);
  Put16(h + 168, 1);
  Put16(h + 172, 280);
  Put16(h + 174, net);
  Put16(h + 186, 0x0591);
  WriteFile(netmail / (std::to_string(number) + ".MSG"), h, sizeof h);
}

std::string Hex4(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

struct Workload {
  std::string name;
  std::string mode;               // of the floor: convert, bomb, cleanup, number
  int stored = 0;                 // stored messages in NETMAIL
  int flow_files = 0;             // flow files in OUT
  int lines = 0;                  // lines in each flow file
  int bomb_entries = 0;           // entries of BOMB.LST
  int bundles = 0;                // bundles in OUT
  int protected_bundles = 0;      // of them, named by an unsent stored message
  std::vector<std::string> args;  // of Dovrake
  // The ratio to the fair floor that the workload is to stay within on
  // tmpfs (0: none); such a workload's instructions are counted under
  // callgrind. on_disk: run in the disk table too, against the group floor,
  // within kDiskTarget.
  double target = 0;
  bool on_disk = false;

  int Created() const { return flow_files * lines + bomb_entries; }
  // The unit of work the per-item figures divide by: the messages created,
  // or for runs that create none, the stored messages (and bundles) looked at.
  int Items() const {
    if (Created() > 0)
      return Created();
    return stored + bundles;
  }
};

void MakeFixture(const Workload& w, const fs::path& root) {
  fs::create_directories(root / "NETMAIL");
  fs::create_directories(root / "OUT");
  fs::create_directories(root / "FILES");
  WriteText(root / "DOVRAKE.CFG",
            "Sysop        Jane Example\r\nPrimary_Zone 2\r\nAddress      280/1\r\n"
            "NetMail      C:\\NETMAIL\r\nOutBound     C:\\OUT\r\n");
  WriteText(root / "FILES" / "NEWS.ZIP", "news");

  // Bundles first, so that the first stored messages can name them.
  static const char* days[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::vector<std::string> bundle_names;
  for (int b = 0; b < w.bundles; ++b) {
    std::string name = Hex4(0x0100 + b / 70) + Hex4(b % 70) + "." + days[b % 7] +
                       std::to_string(b / 7 % 10);
    bundle_names.push_back(name);
    WriteText(root / "OUT" / name, std::string(100, 'p'));
  }
  for (int i = 1; i <= w.stored; ++i) {
    std::string subject =
        i <= w.protected_bundles
            ? "C:\\OUT\\" + bundle_names[static_cast<std::size_t>(i - 1)]
            : "C:\\FILES\\STORED" + std::to_string(i) + ".ZIP";
    WriteStored(root / "NETMAIL", i, subject, 104, i % 500);
  }
  static const char* flavours[] = {"CLO", "FLO", "HLO", "DLO"};
  for (int f = 0; f < w.flow_files; ++f) {
    std::string text;
    for (int l = 0; l < w.lines; ++l) {
      text += l % 3 == 0 ? "#" : l % 3 == 1 ? "^" : "";
      text += "C:\\OUT\\F" + std::to_string(f) + "L" + std::to_string(l) + ".SU0\r\n";
    }
    std::string name = Hex4(0x0068 + f / 1000) + Hex4(f % 1000) + "." + flavours[f % 4];
    WriteText(root / "OUT" / name, text);
  }
  if (w.bomb_entries > 0) {
    std::string list = "; the benchmark's list\r\nBOMB_TAG HUBS\r\n";
    for (int e = 0; e < w.bomb_entries; ++e) {
      list += "2:" + std::to_string(300 + e / 1000) + "/" + std::to_string(e % 1000) +
              " Sysop Number" + std::to_string(e) + (e % 2 ? " CRASH" : "") + "\r\n";
    }
    WriteText(root / "BOMB.LST", list);
  }
}

void RunCommand(const std::vector<std::string>& argv);

// The copy a run works on: files copied, never linked, since runs change them.
// cp is several times faster than std::filesystem::copy on many small files.
void CopyTree(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  RunCommand({"/bin/cp", "-a", from.string(), to.string()});
}

// A fresh copy for a timed run. On a disk the copy is written out first, so
// that the run's first fsync does not pay for writing back the copy.
void Fresh(const fs::path& master, const fs::path& run, bool disk) {
  CopyTree(master, run);
  if (disk)
    sync();
}

std::size_t CountMsgs(const fs::path& netmail) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(netmail)) {
    std::string s = e.path().filename().string();
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".MSG") == 0)
      ++n;
  }
  return n;
}

std::size_t CountFlowFiles(const fs::path& out) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(out)) {
    std::string s = e.path().filename().string();
    if (s.size() == 12 && s.compare(10, 2, "LO") == 0)
      ++n;
  }
  return n;
}

std::size_t CountFlags(const fs::path& out) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(out)) {
    std::string s = e.path().filename().string();
    if (s.size() == 12 && (s.compare(9, 3, "BSY") == 0 || s.compare(9, 3, "bsy") == 0))
      ++n;
  }
  return n;
}

std::size_t CountEmpty(const fs::path& out) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(out)) {
    if (e.is_regular_file() && e.file_size() == 0)
      ++n;
  }
  return n;
}

// --- Runs ---

struct RunResult {
  double seconds = 0;
  long max_rss_kib = 0;
};

// Runs argv with cwd = root and drive C: = root, output to /dev/null.
RunResult Run(const std::vector<std::string>& argv, const fs::path& root) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(root.c_str()) != 0)
      _exit(126);
    setenv("DOVRAKE_DRIVE_C", root.c_str(), 1);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru = {};
  wait4(pid, &status, 0, &ru);
  auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d) in %s\n", argv[0].c_str(), status,
                 root.c_str());
    std::exit(1);
  }
  RunResult r;
  r.seconds = std::chrono::duration<double>(t1 - t0).count();
  r.max_rss_kib = ru.ru_maxrss;
  return r;
}

void RunCommand(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
}

void Check(const Workload& w, const fs::path& root, const char* who) {
  std::size_t msgs = CountMsgs(root / "NETMAIL");
  std::size_t want =
      static_cast<std::size_t>(w.stored) + static_cast<std::size_t>(w.Created());
  bool ok = msgs == want;
  if (w.flow_files > 0 && CountFlowFiles(root / "OUT") != 0)
    ok = false;
  if (CountFlags(root / "OUT") != 0)
    ok = false;
  if (w.bundles > 0 && CountEmpty(root / "OUT") !=
                           static_cast<std::size_t>(w.bundles - w.protected_bundles))
    ok = false;
  if (!ok) {
    std::fprintf(stderr, "%s: %s left %zu messages (want %zu) in %s\n", w.name.c_str(),
                 who, msgs, want, root.c_str());
    std::exit(1);
  }
}

// What `strace -c -f` counted in one run: all calls, and the fsyncs.
struct Calls {
  long total = -1;
  long fsyncs = -1;
};

Calls CountSyscalls(const std::vector<std::string>& argv, const fs::path& root,
                    const fs::path& report) {
  std::vector<std::string> traced = {"/usr/bin/strace", "-c", "-f", "-o",
                                     report.string()};
  traced.insert(traced.end(), argv.begin(), argv.end());
  Run(traced, root);
  std::ifstream in(report);
  std::string line;
  Calls c;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> cols;
    std::string col;
    while (words >> col)
      cols.push_back(col);
    // "% time, seconds, usecs/call, calls, [errors,] name"; the last line
    // is the total.
    if (cols.size() < 5 || !std::isdigit(static_cast<unsigned char>(cols[3][0])))
      continue;
    long calls = std::atol(cols[3].c_str());
    if (cols.back() == "total")
      c.total = calls;
    if (cols.back() == "fsync" || cols.back() == "fdatasync")
      c.fsyncs = std::max(c.fsyncs, 0L) + calls;
  }
  if (c.total >= 0 && c.fsyncs < 0)
    c.fsyncs = 0;
  return c;
}

// The instructions of one run under callgrind (its "totals:" line), or -1.
long CountInstructions(const std::vector<std::string>& argv, const fs::path& root,
                       const fs::path& report) {
  std::vector<std::string> profiled = {"/usr/bin/valgrind", "--tool=callgrind", "-q",
                                       "--callgrind-out-file=" + report.string()};
  profiled.insert(profiled.end(), argv.begin(), argv.end());
  Run(profiled, root);
  std::ifstream in(report);
  std::string line;
  long total = -1;
  while (std::getline(in, line)) {
    if (line.rfind("totals:", 0) == 0 || (total < 0 && line.rfind("summary:", 0) == 0))
      total = std::atol(line.c_str() + line.find(':') + 1);
  }
  return total;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<Workload> Workloads() {
  std::vector<Workload> w;
  auto convert = [&](const std::string& name, int stored, int flows, int lines,
                     double target = 0, bool on_disk = false) {
    Workload x;
    x.name = name;
    x.mode = "convert";
    x.stored = stored;
    x.flow_files = flows;
    x.lines = lines;
    x.target = target;
    x.on_disk = on_disk;
    w.push_back(x);
  };
  convert("convert 100x100 into 1k", 1000, 100, 100, 1.15, true);
  convert("convert 100x100 into 10k", 10000, 100, 100);
  convert("convert 100x100 into 20k", 20000, 100, 100, 1.15, true);
  // 100x100 into 10k at twice the size: the directory cannot double with the
  // outbound (40,000 numbers would pass 32767), so the outbound doubles
  // against the same 10k.
  convert("convert 200x100 into 10k", 10000, 200, 100);
  // The other workloads at half and at full size, for the time per item.
  convert("outbound 2000x1 into 1k", 1000, 2000, 1, 1.25, true);
  convert("outbound 2500x1 into 1k", 1000, 2500, 1);
  convert("outbound 5000x1 into 1k", 1000, 5000, 1);
  // What a timer every 15 minutes sees: a few one-line flow files.
  convert("outbound 1x1 into 1k", 1000, 1, 1, 1.3);
  convert("outbound 10x1 into 1k", 1000, 10, 1, 1.3);
  convert("outbound 100x1 into 1k", 1000, 100, 1, 1.3);
  convert("convert 1x10000 into 1k", 1000, 1, 10000, 1.15);
  auto bomb = [&](const std::string& name, int stored, int entries) {
    Workload x;
    x.name = name;
    x.mode = "bomb";
    x.stored = stored;
    x.bomb_entries = entries;
    x.args = {"BOMB", "HUBS", "C:\\FILES\\NEWS.ZIP"};
    w.push_back(x);
  };
  bomb("bomb 2500 into 5k", 5000, 2500);
  bomb("bomb 5000 into 10k", 10000, 5000);
  auto cleanup = [&](const std::string& name, int stored, int bundles,
                     double target = 0) {
    Workload x;
    x.target = target;
    x.name = name;
    x.mode = "cleanup";
    x.stored = stored;
    x.bundles = bundles;
    x.protected_bundles = bundles / 2;
    x.args = {"CLEANUP"};
    w.push_back(x);
  };
  cleanup("cleanup 500 bundles/10k", 10000, 500);
  cleanup("cleanup 1000 bundles/20k", 20000, 1000);
  cleanup("cleanup 1000 bundles/30k", 30000, 1000, 1.2);
  auto startup = [&](const std::string& name, int names, double target = 0) {
    Workload x;
    x.target = target;
    x.name = name;
    x.mode = "number";
    x.stored = names;
    w.push_back(x);
  };
  startup("start-up on 15k names", 15000);
  startup("start-up on 30k names", 30000, 1.3);
  return w;
}

struct Options {
  std::string dovrake, floor_bin;
  int reps = 5, disk_reps = 1;
  std::vector<std::string> only;
  bool have_strace = false, have_valgrind = false;
};

// A fresh fixture directory under dir, removed on every way out.
fs::path MakeBase(const std::string& dir) {
  std::string templ = dir + "/dovrake-bench-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    std::perror(templ.c_str());
    std::exit(2);
  }
  g_base = fs::canonical(buf.data());
  return g_base;
}

bool OnTmpfs(const std::string& dir) {
  struct statfs st = {};
  return statfs(dir.c_str(), &st) == 0 && st.f_type == 0x01021994;  // TMPFS_MAGIC
}

// A count per item as text, "-" where it could not be had.
std::string PerItem(long n, double items, const char* format) {
  if (n < 0)
    return "-";
  char buf[24];
  std::snprintf(buf, sizeof buf, format, static_cast<double>(n) / items);
  return buf;
}

// One table: the workloads (only the targets, on disk) on fixtures under dir.
// On disk only the times are taken: the counts are the same as on tmpfs.
void RunTable(const Options& o, const std::string& dir, bool disk) {
  auto t0 = std::chrono::steady_clock::now();
  fs::path base = MakeBase(dir);
  int reps = disk ? o.disk_reps : o.reps;
  std::printf("\n%s: fixtures in %s; %d runs each", disk ? "Disk" : "Table", base.c_str(),
              reps);
  if (!disk)
    std::printf(" (%d below %.0f ms)", 3 * reps, kShortRun * 1e3);
  std::printf(", Dovrake and the two floors alternating.\n");
  // On tmpfs the third floor is the exclusive-create one; on disk the fair
  // floor in groups, which the disk target is set against.
  const char* third = disk ? "group" : "excl";
  std::printf("%-27s %8s %8s %5s %8s %5s %9s %8s %8s %6s %6s %6s %6s %7s %7s %6s\n",
              "workload", "dovrake", "fair", "ratio", third, "ratio", "target", "us/item",
              "excess", "calls", "fair", "fsync", "fair", "Ir", "fair", "peak");
  std::printf("%-27s %8s %8s %5s %8s %5s %9s %8s %8s %6s %6s %6s %6s %7s %7s %6s\n", "",
              "ms", "ms", "fair", "ms", third, "", "", "us/item", "/item", "calls",
              "/item", "fsync", "/item", "Ir", "MiB");
  std::fflush(stdout);

  for (const Workload& w : Workloads()) {
    if (disk && !w.on_disk)
      continue;
    if (!o.only.empty() &&
        std::find(o.only.begin(), o.only.end(), w.name) == o.only.end())
      continue;
    fs::path master = base / "master";
    fs::path run = base / "run";
    fs::remove_all(master);
    MakeFixture(w, master);
    std::vector<std::string> dov_argv = {o.dovrake};
    dov_argv.insert(dov_argv.end(), w.args.begin(), w.args.end());
    std::vector<std::string> fair_argv = {o.floor_bin, w.mode, run.string()};
    std::vector<std::string> excl_argv = {o.floor_bin, disk ? "--group" : "--exclusive",
                                          w.mode, run.string()};

    std::vector<double> dov_times, fair_times, excl_times;
    long peak = 0;
    // A workload of a few milliseconds is run three times as often: its
    // median would otherwise move with every hiccup of the machine.
    int runs = reps;
    for (int r = 0; r < runs; ++r) {
      Fresh(master, run, disk);
      RunResult d = Run(dov_argv, run);
      Check(w, run, "Dovrake");
      dov_times.push_back(d.seconds);
      peak = std::max(peak, d.max_rss_kib);
      Fresh(master, run, disk);
      fair_times.push_back(Run(fair_argv, run).seconds);
      Check(w, run, "the fair floor");
      Fresh(master, run, disk);
      excl_times.push_back(Run(excl_argv, run).seconds);
      Check(w, run, disk ? "the group floor" : "the exclusive floor");
      if (!disk && r == 0 && d.seconds < kShortRun)
        runs = 3 * reps;
    }
    Calls dov_calls, fair_calls;
    long dov_ir = -1, fair_ir = -1;
    if (!disk && o.have_strace) {
      CopyTree(master, run);
      dov_calls = CountSyscalls(dov_argv, run, base / "strace.txt");
      CopyTree(master, run);
      fair_calls = CountSyscalls(fair_argv, run, base / "strace.txt");
    }
    if (!disk && o.have_valgrind && w.target > 0) {
      CopyTree(master, run);
      dov_ir = CountInstructions(dov_argv, run, base / "callgrind.out");
      CopyTree(master, run);
      fair_ir = CountInstructions(fair_argv, run, base / "callgrind.out");
    }
    fs::remove_all(run);
    fs::remove_all(master);

    double items = w.Items();
    double dm = Median(dov_times), fm = Median(fair_times), em = Median(excl_times);
    // The target and whether it is met: on tmpfs against the fair floor, on
    // disk against the group floor.
    const double target = disk ? kDiskTarget : w.target;
    const double judged = disk ? dm / em : dm / fm;
    char verdict[16] = "";
    if (target > 0)
      std::snprintf(verdict, sizeof verdict, "%.2f %s", target,
                    judged <= target ? "ok" : "MISS");
    std::printf(
        "%-27s %8.1f %8.1f %5.2f %8.1f %5.2f %9s %8.2f %8.2f %6s %6s %6s %6s %7s %7s "
        "%6.1f\n",
        w.name.c_str(), dm * 1e3, fm * 1e3, dm / fm, em * 1e3, dm / em, verdict,
        dm / items * 1e6, (dm - fm) / items * 1e6,
        PerItem(dov_calls.total, items, "%.2f").c_str(),
        PerItem(fair_calls.total, items, "%.2f").c_str(),
        PerItem(dov_calls.fsyncs, items, "%.2f").c_str(),
        PerItem(fair_calls.fsyncs, items, "%.2f").c_str(),
        PerItem(dov_ir, items, "%.0f").c_str(), PerItem(fair_ir, items, "%.0f").c_str(),
        static_cast<double>(peak) / 1024.0);
    std::fflush(stdout);
  }
  RemoveFixtures();
  g_base.clear();
  std::printf(
      "(%.0f s)\n",
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

// --- The peer row: Debian's crashmail tossing netmail into NETMAIL ---

void Put16At(std::string* s, int v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A type-2 packet from 2:280/9 to 2:280/1 of n netmails to 2:280/1, each
// with its own subject and a line of text.
std::string NetmailPacket(int n) {
  std::string p;
  for (int v : {9, 1, 2027, 0, 3, 1, 0, 0, 0, 2, 280, 280})
    Put16At(&p, v);
  p.push_back(static_cast<char>(0xFE));  // product code
  p.push_back('\0');                     // serial
  p.append(8, '\0');                     // password
  Put16At(&p, 2);                        // origin zone
  Put16At(&p, 2);                        // destination zone
  p.append(20, '\0');
  for (int i = 0; i < n; ++i) {
    for (int v : {2, 9, 1, 280, 280, 0x0001, 0})
      Put16At(&p, v);
    p.append("03 Jan 27  01:00:00");
    p.push_back('\0');
    p.append("SysOp");
    p.push_back('\0');
    p.append("Joe");
    p.push_back('\0');
    p.append("Netmail number " + std::to_string(i));
    p.push_back('\0');
    p.append("\001INTL 2:280/1 2:280/9\r\001MSGID: 2:280/9 " +
             std::to_string(10000000 + i) + "\rHello there.\r");
    p.push_back('\0');
  }
  Put16At(&p, 0);
  return p;
}

// crashmail's settings for the node of the fixture under root/CM, its
// NetMail area the fixture's NETMAIL.
void MakeCrashmail(const fs::path& root, int netmails) {
  for (const char* dir : {"CM", "CM/outb", "CM/inb", "CM/tmp", "CM/pkt", "CM/bad"})
    fs::create_directories(root / dir);
  // Relative to the copy a run works in (its working directory).
  const std::string cm = "CM";
  std::string prefs =
      "SYSOP \"Jane Example\"\nLOGFILE \"" + cm + "/crashmail.log\"\nLOGLEVEL 1\n" +
      "DUPEFILE \"" + cm + "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 2\n" +
      "INBOUND \"" + cm + "/inb\"\nOUTBOUND \"" + cm + "/outb\"\n" + "TEMPDIR \"" + cm +
      "/tmp\"\nCREATEPKTDIR \"" + cm + "/pkt\"\n" + "PACKETDIR \"" + cm +
      "/outb\"\nSTATSFILE \"" + cm + "/stats\"\n" +
      "NODIRECTATTACH\nNOMAXOUTBOUNDZONE\nAKA 2:280/1\nDOMAIN \"fidonet\"\n" +
      "NETMAIL \"NETMAIL\" 2:280/1 MSG \"NETMAIL\"\n" + "AREA \"BAD\" 2:280/1 MSG \"" +
      cm + "/bad\"\n";
  WriteText(root / "CM" / "crashmail.prefs", prefs);
  WriteText(root / "CM" / "inb" / "00000001.pkt", NetmailPacket(netmails));
}

constexpr const char* kCrashmail = "/usr/bin/crashmail";

// Dovrake's time per message converting one flow file of n lines into 1,000
// stored, beside crashmail's tossing n netmails into the same 1,000: both on
// dir (tmpfs), interleaved, fresh copies, medians.
void PeerRow(const Options& o, const std::string& dir) {
  constexpr int kStored = 1000, kMessages = 10000;
  fs::path base = MakeBase(dir);
  Workload w;
  w.name = "peer";
  w.mode = "convert";
  w.stored = kStored;
  w.flow_files = 1;
  w.lines = kMessages;
  fs::path master = base / "master", run = base / "run";
  MakeFixture(w, master);
  MakeCrashmail(master, kMessages);
  std::vector<double> dov, cm;
  for (int r = 0; r < o.reps; ++r) {
    Fresh(master, run, false);
    dov.push_back(Run({o.dovrake}, run).seconds);
    Fresh(master, run, false);
    // No flow file for crashmail: it tosses the packet only.
    for (const auto& e : fs::directory_iterator(run / "OUT"))
      fs::remove(e.path());
    cm.push_back(Run({kCrashmail, "SETTINGS", (run / "CM" / "crashmail.prefs").string(),
                      "TOSS", "NOSECURITY"},
                     run)
                     .seconds);
    const std::size_t tossed = CountMsgs(run / "NETMAIL");
    std::size_t lower = 0;
    for (const auto& e : fs::directory_iterator(run / "NETMAIL")) {
      const std::string n = e.path().filename().string();
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".msg") == 0)
        ++lower;
    }
    if (tossed + lower !=
        static_cast<std::size_t>(kStored) + static_cast<std::size_t>(kMessages)) {
      std::fprintf(stderr, "peer: crashmail left %zu messages (want %d) in %s\n",
                   tossed + lower, kStored + kMessages, run.c_str());
      std::exit(1);
    }
  }
  RemoveFixtures();
  g_base.clear();
  const double d = Median(dov), c = Median(cm);
  std::printf("\nPeer: %d messages into %d stored on %s, %d runs each, interleaved.\n",
              kMessages, kStored, dir.c_str(), o.reps);
  std::printf("%-27s %8s %8s %8s %5s %6s\n", "", "ms", "us/msg", "", "", "target");
  std::printf("%-27s %8.1f %8.2f %8s %5s %6s\n", "dovrake: 1 flow file", d * 1e3,
              d / kMessages * 1e6, "", "", "");
  std::printf("%-27s %8.1f %8.2f %8s %5.2f %6s\n", "crashmail: TOSS (no fsync)", c * 1e3,
              c / kMessages * 1e6, "ratio", d / c, d <= c ? "ok" : "MISS");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path self = fs::canonical("/proc/self/exe").parent_path();
  Options o;
  o.dovrake = (self.parent_path() / "dovrake").string();
  o.floor_bin = (self / "dovrake_floor").string();
  std::string dir, disk_dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--dovrake") {
      o.dovrake = v;
    } else if (a == "--floor") {
      o.floor_bin = v;
    } else if (a == "--dir") {
      dir = v;
    } else if (a == "--disk-dir") {
      disk_dir = v;
    } else if (a == "--reps") {
      o.reps = std::max(1, std::atoi(v.c_str()));
    } else if (a == "--disk-reps") {
      o.disk_reps = std::max(0, std::atoi(v.c_str()));
    } else if (a == "--only") {
      std::stringstream ss(v);
      std::string item;
      while (std::getline(ss, item, ','))
        o.only.push_back(item);
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (dir.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    dir = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  }
  if (disk_dir.empty())
    disk_dir = OnTmpfs("/var/tmp") ? "none" : "/var/tmp";
  o.have_strace = access("/usr/bin/strace", X_OK) == 0;
  o.have_valgrind = access("/usr/bin/valgrind", X_OK) == 0;
  std::atexit(RemoveFixtures);

  if (dir != "none")
    RunTable(o, dir, false);
  if (dir != "none" && access(kCrashmail, X_OK) == 0 &&
      (o.only.empty() || std::find(o.only.begin(), o.only.end(), "peer") != o.only.end()))
    PeerRow(o, dir);
  if (disk_dir != "none" && o.disk_reps > 0) {
    if (OnTmpfs(disk_dir))
      std::printf("\n(%s is a tmpfs: the disk table below is no disk's.)\n",
                  disk_dir.c_str());
    RunTable(o, disk_dir, true);
  }
  std::printf(
      "\nitems: messages created; cleanup: stored messages + bundles; start-up: names.\n"
      "fair: the fair floor; excl: the exclusive-create floor; group: the fair floor "
      "in groups of 128 (disk);\nratio: Dovrake's time over the floor's. target: the "
      "ratio to stay within (tmpfs: fair; disk: group).\n"
      "excess: (Dovrake - fair floor) per item. calls, fsync: strace -c -f totals per "
      "item.\n"
      "Ir: instructions per item under callgrind (the workloads with a target). peak: "
      "Dovrake's ru_maxrss.\n");
  return 0;
}
