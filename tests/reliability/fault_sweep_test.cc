// Fault injection and crash sweeps: the k-th call of one system call made to
// fail (or the process killed, or Ctrl-Break pressed, right at it), for every
// k until the run completes untouched, under strace.
//
// For each of four runs (a conversion of three flow files, SEND with WITH,
// BOMB with WITH, CLEANUP; see support/sweep_cases.h) and each system call
// that changes or opens files, every faulted run must keep the promises of
// drive_state.h (nothing overwritten, nothing lost, nothing half-written, no
// temporary file left unless the process was killed), end with exit code 0
// or a run-time error report, and a second run without the fault must finish
// the job with each message made exactly once, every bundle cut that should
// be, and no busy flag left.
//
// strace is needed; without it the tests are skipped. DOVRAKE_SWEEP_STRIDE
// (default 1) tries only every n-th k, for a quicker run.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/drive_state.h"
#include "support/e2e.h"
#include "support/sweep_cases.h"
#include "support/traced.h"

namespace {

using sweep::Expected;
using sweep::Fault;
using sweep::kFaults;
using sweep::Scenario;
using sweep::Scenarios;

// no_unnamed_at: the number of the openat call that asks for the first
// unnamed file, made to fail as a host without them fails it; 0 for none.
std::vector<std::string> StraceArgs(const std::string& log, const std::string& call,
                                    const std::string& inject, const Scenario& sc,
                                    int no_unnamed_at = 0) {
  // strace tampers only with calls it traces; LogLines keeps those of call.
  const std::string traced = call + (no_unnamed_at > 0 ? ",openat" : "");
  std::vector<std::string> a = {"-qq", "-y", "-o", log, "-e", "trace=" + traced};
  if (!inject.empty())
    a.insert(a.end(), {"-e", "inject=" + call + ":" + inject});
  if (no_unnamed_at > 0)
    a.insert(a.end(), {"-e", "inject=openat:error=EOPNOTSUPP:when=" +
                                 std::to_string(no_unnamed_at)});
  a.push_back("--");
  a.push_back(DOVRAKE_BINARY);
  a.insert(a.end(), sc.args.begin(), sc.args.end());
  return a;
}

// The traced calls, one a line, without strace's own lines and without the
// working directory that -y shows after AT_FDCWD (it is the drive root, and
// says nothing about the file a call is about).
std::vector<std::string> LogLines(const std::string& path, const std::string& call) {
  std::vector<std::string> lines;
  std::ifstream f(path);
  std::string l;
  while (std::getline(f, l)) {
    if (l.rfind(call + "(", 0) != 0)
      continue;
    for (std::size_t at; (at = l.find("AT_FDCWD<")) != std::string::npos;)
      l.erase(at + 8, l.find('>', at) - at - 7);
    lines.push_back(l);
  }
  return lines;
}

// Options for a run under strace: the leak checker cannot work under
// ptrace, so it is off there.
RunOptions TracedRun(const std::string& strace) {
  RunOptions opt;
  opt.binary = strace;
  opt.env = {{"ASAN_OPTIONS", "detect_leaks=0"}};
  return opt;
}

// The numbers k of the calls that the complete run makes on its own files
// (a path on the drive, or the console): the loader's and the sanitizer's
// own calls are the host's, not the program's file operations.
std::vector<int> ProgramCalls(const std::string& strace, const Scenario& sc,
                              const std::string& call, int no_unnamed_at) {
  TempDrive d;
  sc.setup(d);
  const std::string log = d.root() + ".count.log";
  RunDovrake(d, StraceArgs(log, call, "", sc, no_unnamed_at), TracedRun(strace));
  std::vector<int> ks;
  const std::vector<std::string> lines = LogLines(log, call);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(d.root()) != std::string::npos || call == "writev")
      ks.push_back(static_cast<int>(i + 1));
  }
  std::remove(log.c_str());
  return ks;
}

// The number of the openat call of the complete run that asks for the first
// unnamed file; 0 when the run asks for none.
int FirstUnnamedOpen(const std::string& strace, const Scenario& sc) {
  TempDrive d;
  sc.setup(d);
  const std::string log = d.root() + ".count.log";
  RunDovrake(d, StraceArgs(log, "openat", "", sc), TracedRun(strace));
  const std::vector<std::string> lines = LogLines(log, "openat");
  std::remove(log.c_str());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("O_TMPFILE") != std::string::npos)
      return static_cast<int>(i + 1);
  }
  return 0;
}

struct SweepFigures {
  std::atomic<int> runs{0}, errors_injected{0}, kills{0}, interrupts{0}, reported{0},
      ended_normally{0}, temp_left_by_kill{0}, messages_checked{0};
};

int CountTemp(const DriveSnapshot& s) {
  int n = 0;
  for (const auto& [rel, e] : s) {
    if (BaseName(rel).rfind(".dovrake-", 0) == 0)
      ++n;
  }
  return n;
}

// The second run, without a fault, finishes the job exactly once.
void CheckFinished(const Scenario& sc, const TempDrive& d, const DriveSnapshot& before,
                   const RunResult& r, SweepFigures* fig,
                   std::vector<std::string>* problems) {
  const DriveSnapshot after = TakeSnapshot(d.root());
  CheckOptions opt;
  opt.standard_dirs = true;
  for (const std::string& p : CheckRun(before, after, r, opt))
    problems->push_back("second run: " + p);
  if (r.exit_code != 0)
    problems->push_back("second run: exit code " + std::to_string(r.exit_code));
  std::multiset<std::string> keys;
  for (const auto& [rel, e] : after) {
    if (DirName(rel) == "NETMAIL" && e.kind == 'f' && IsMsgName(BaseName(rel)) &&
        e.bytes.size() >= 190)
      keys.insert(MsgKey(e.bytes));
    // A busy flag that a killed run left beside no flow file stays until a
    // flow file of its node comes; then the flag is taken over.
    const bool flag = Upper(BaseName(rel)).find(".BSY") != std::string::npos;
    // A flow file stays only with the lines too long for a subject, or when
    // the run (CLEANUP) does not convert: then as it was.
    const bool flow_left = IsFlowFileName(BaseName(rel)) &&
                           e.bytes != KeptFlowBytes(FlowLines(e.bytes)) &&
                           !(sc.args == std::vector<std::string>{"CLEANUP"} &&
                             before.count(rel) != 0 && before.at(rel).bytes == e.bytes);
    if (DirName(rel) == "OUT" && (flow_left || (flag && before.count(rel) == 0)))
      problems->push_back("second run: " + rel + " still there");
    // What the killed run left in a directory the second one held is gone.
    if (BaseName(rel).rfind(".dovrake-", 0) == 0 && sc.args.empty())
      problems->push_back("second run: " + rel + " still there");
  }
  for (const Expected& m : sc.messages) {
    NodeAddress a;
    a.Net = static_cast<int16_t>(m.net);
    a.Node = static_cast<int16_t>(m.node);
    a.Zone = static_cast<uint16_t>(m.zone);
    const std::size_t n = keys.count(KeyOf(Text(m.subject), a));
    if (n != 1)
      problems->push_back("message " + m.subject + " to " + std::to_string(m.net) + "/" +
                          std::to_string(m.node) + " made " + std::to_string(n) +
                          " times");
    fig->messages_checked++;
  }
  for (const std::string& b : sc.cut) {
    auto it = after.find(b);
    if (it == after.end() || !it->second.bytes.empty())
      problems->push_back("bundle " + b + " not cut");
  }
  for (const std::string& b : sc.kept) {
    auto it = after.find(b);
    if (it == after.end() || it->second.bytes.empty())
      problems->push_back("bundle " + b + " cut although a message attaches it");
  }
}

struct Task {
  const Scenario* sc;
  Fault fault;
  int k;
  int no_unnamed_at;
};

void RunTask(const std::string& strace, const Task& t, SweepFigures* fig,
             std::vector<std::string>* problems) {
  TempDrive d;
  t.sc->setup(d);
  const DriveSnapshot before = TakeSnapshot(d.root());
  const std::string log = d.root() + ".log";
  const std::string inject = t.fault.action + ":when=" + std::to_string(t.k);
  const RunResult r =
      RunDovrake(d, StraceArgs(log, t.fault.call, inject, *t.sc, t.no_unnamed_at),
                 TracedRun(strace));
  const std::vector<std::string> lines = LogLines(log, t.fault.call);
  std::remove(log.c_str());
  fig->runs++;

  // The call that was hit, with its paths (-y): the program's own files lie
  // on the drive; anything else (the loader, the sanitizer's /proc reads) is
  // the host's, where only the promises about the drive are checked.
  const std::string hit = t.k >= 1 && static_cast<std::size_t>(t.k) <= lines.size()
                              ? lines[static_cast<std::size_t>(t.k) - 1]
                              : "";
  if (hit.empty()) {
    problems->push_back("no call " + std::to_string(t.k) + " of " + t.fault.call);
    return;
  }
  const bool killed = t.fault.action == "signal=KILL";
  const bool interrupted = t.fault.action == "signal=INT";
  CheckOptions copt;
  copt.standard_dirs = true;
  copt.killed = killed;
  copt.fault = true;
  // A temporary file whose removal failed after its message was named stays
  // hidden beside it; console output that fails cannot report itself.
  copt.allow_temp = (t.fault.call == "unlink" || t.fault.call == "unlinkat") &&
                    hit.find(".dovrake-") != std::string::npos;
  copt.quiet_error = t.fault.call == "writev";
  const DriveSnapshot after = TakeSnapshot(d.root());
  std::vector<std::string> found;
  if (interrupted) {
    RunResult as_normal = r;
    as_normal.exit_code = 0;
    found = CheckRun(before, after, as_normal, copt);
    if (r.exit_code != 255)
      found.push_back("Ctrl-Break ended with exit code " + std::to_string(r.exit_code));
    fig->interrupts++;
  } else {
    found = CheckRun(before, after, r, copt);
    if (killed) {
      fig->kills++;
      fig->temp_left_by_kill += CountTemp(after);
    } else {
      fig->errors_injected++;
      if (r.exit_code == 0 && std::getenv("DOVRAKE_SWEEP_SHOW_NORMAL") != nullptr)
        std::printf("ended normally: %s, %s %s at call %d: %s\n", t.sc->name,
                    t.fault.call.c_str(), t.fault.action.c_str(), t.k, hit.c_str());
      if (r.exit_code == 0)
        fig->ended_normally++;
      else
        fig->reported++;
      // Every report is followed by what the host said, on standard error.
      if (r.out.find("Runtime error ") != std::string::npos &&
          r.err.find("dovrake: ") == std::string::npos)
        found.push_back("run-time error report without its line on standard error");
    }
  }
  const RunResult second = RunDovrake(d, t.sc->args);
  CheckFinished(*t.sc, d, after, second, fig, &found);
  for (const std::string& p : found)
    problems->push_back(std::string(t.sc->name) +
                        (t.no_unnamed_at ? " (named temporary files)" : "") + ", " +
                        t.fault.call + " " + t.fault.action + " at call " +
                        std::to_string(t.k) + " (" + hit.substr(0, 160) + "): " + p);
}

void Sweep(const std::vector<Fault>& faults, const char* label) {
  const std::string strace = FindStrace();
  if (strace.empty())
    GTEST_SKIP() << "strace is not installed";
  {
    // strace needs ptrace, which a container may forbid.
    TempDrive d;
    RunOptions opt = TracedRun(strace);
    const RunResult r =
        RunDovrake(d, {"-qq", "-o", "/dev/null", "--", DOVRAKE_BINARY, "?"}, opt);
    if (r.exit_code != 0 || r.out.find("Usage:") == std::string::npos)
      GTEST_SKIP() << "strace cannot trace here: " << r.err;
  }
  const char* stride_env = std::getenv("DOVRAKE_SWEEP_STRIDE");
  const int stride = stride_env != nullptr ? std::max(1, std::atoi(stride_env)) : 1;
  static const std::vector<Scenario> scenarios = Scenarios();

  std::vector<Task> tasks;
  int points = 0;
  for (const Scenario& sc : scenarios) {
    std::map<std::string, std::vector<int>> calls;
    const int unnamed_at = FirstUnnamedOpen(strace, sc);
    for (const Fault& f : faults) {
      if (f.named_temp && unnamed_at == 0)
        continue;
      const int no_unnamed_at = f.named_temp ? unnamed_at : 0;
      const std::string key = f.call + (f.named_temp ? "/named" : "");
      if (calls.count(key) == 0)
        calls[key] = ProgramCalls(strace, sc, f.call, no_unnamed_at);
      const std::vector<int>& ks = calls[key];
      for (std::size_t i = 0; i < ks.size(); i += static_cast<std::size_t>(stride)) {
        tasks.push_back({&sc, f, ks[i], no_unnamed_at});
        ++points;
      }
    }
  }
  SweepFigures fig;
  std::mutex mu;
  std::vector<std::string> problems;
  std::atomic<std::size_t> next{0};
  auto worker = [&]() {
    for (;;) {
      const std::size_t i = next++;
      if (i >= tasks.size())
        return;
      std::vector<std::string> p;
      RunTask(strace, tasks[i], &fig, &p);
      std::lock_guard<std::mutex> lock(mu);
      problems.insert(problems.end(), p.begin(), p.end());
    }
  };
  std::vector<std::thread> threads;
  const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < jobs; ++i)
    threads.emplace_back(worker);
  for (std::thread& th : threads)
    th.join();

  std::printf(
      "%s sweep: %d points (stride %d), %d faulted runs: %d errors injected (%d ended "
      "with "
      "the run-time error report, %d ended normally), %d kills (%d hidden temporary "
      "files "
      "left), %d Ctrl-Breaks; %d messages checked exactly once after the second run; %zu "
      "problems\n",
      label, points, stride, fig.runs.load(), fig.errors_injected.load(),
      fig.reported.load(), fig.ended_normally.load(), fig.kills.load(),
      fig.temp_left_by_kill.load(), fig.interrupts.load(), fig.messages_checked.load(),
      problems.size());
  EXPECT_GT(points, 0);
  for (std::size_t i = 0; i < problems.size() && i < 30; ++i)
    ADD_FAILURE() << problems[i];
}

TEST(FaultSweep, EveryFailedCallLeavesNothingPartialAndARerunFinishesOnceSlow) {
  std::vector<Fault> errors;
  for (const Fault& f : kFaults) {
    if (f.action != "signal=KILL")
      errors.push_back(f);
  }
  Sweep(errors, "error");
}

TEST(FaultSweep, AKillAtAnyCallLosesNothingAndARerunFinishesOnceSlow) {
  std::vector<Fault> kills;
  for (const Fault& f : kFaults) {
    if (f.action == "signal=KILL")
      kills.push_back(f);
  }
  Sweep(kills, "kill");
}

// Ctrl-Break at every write leaves no message file and no temporary file,
// and ends with exit code 255.
TEST(FaultSweep, CtrlBreakDuringAnyWriteLeavesNoPartOfAMessageSlow) {
  Sweep({{"write", "signal=INT"},
         {"fsync", "signal=INT"},
         {"linkat", "signal=INT"},
         {"unlink", "signal=INT"},
         {"unlinkat", "signal=INT"},
         {"write", "signal=INT", true},
         {"linkat", "signal=INT", true},
         {"unlink", "signal=INT", true}},
        "Ctrl-Break");
}

}  // namespace
