// Runs of the program under strace with a fault or a stop at a chosen call,
// for the cases that only another program acting at the right moment shows:
// a tosser appending to a flow file just before it is erased, a second run
// taking a flag, a directory that cannot be read.
//
//   if (!StraceUsable()) GTEST_SKIP() << "strace cannot trace here";
//   Injection at{d.Host("NETMAIL"), "fsync", "signal=STOP", "1"};
//   RunResult r = RunStoppedAt(d, {}, at, [&] { d.Write(...); });
//
// Injection::path, when given, limits the calls that strace sees (and so
// tampers with) to those on that host path, or on a descriptor of it
// (strace -P); "when" counts those calls only.
#ifndef DOVRAKE_TESTS_SUPPORT_TRACED_H_
#define DOVRAKE_TESTS_SUPPORT_TRACED_H_

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

struct Injection {
  std::string path;    // host path whose calls alone count; empty: every call
  std::string call;    // "fsync", "openat", "getdents64"
  std::string action;  // "error=EIO", "signal=STOP"
  std::string when;    // "1", "2..5", "3+"; empty: every call
};

// The path of the strace program, or "" where none is installed.
std::string FindStrace();

// strace is installed and may trace a child here.
bool StraceUsable();

// The run with the injection in place.
RunResult RunInjected(const TempDrive& d, const std::vector<std::string>& args,
                      const Injection& at, const RunOptions& opt = {});

// A run that stops at the injection (action "signal=STOP": the call
// completes and the program stops right after it), for a test that acts
// while it is stopped, or runs a second program meanwhile:
//
//   StoppedRun a(d, {}, at);
//   ASSERT_TRUE(a.WaitStopped());
//   ... change the drive, start another run ...
//   a.Continue();
//   RunResult r = a.Finish();
//
// The destructor finishes a run that the test has not finished.
class StoppedRun {
 public:
  StoppedRun(const TempDrive& d, const std::vector<std::string>& args,
             const Injection& at, const RunOptions& opt = {});
  ~StoppedRun();
  StoppedRun(const StoppedRun&) = delete;
  StoppedRun& operator=(const StoppedRun&) = delete;

  // True once the program has stopped; false when it ended (or ran for
  // kRunTimeoutSeconds) without.
  bool WaitStopped();
  // Sends sig to the stopped program, which takes it when it goes on.
  void Signal(int sig);
  void Continue();
  RunResult Finish();

 private:
  std::string log_;
  std::atomic<pid_t> tracer_{0};
  std::atomic<bool> done_{false};
  pid_t tracee_ = 0;
  RunResult result_;
  std::thread runner_;
};

// A StoppedRun in one call: while_stopped runs while the program is stopped.
// *stopped, when given, tells whether the stop was reached.
RunResult RunStoppedAt(const TempDrive& d, const std::vector<std::string>& args,
                       const Injection& at, const std::function<void()>& while_stopped,
                       bool* stopped = nullptr, const RunOptions& opt = {});

#endif  // DOVRAKE_TESTS_SUPPORT_TRACED_H_
