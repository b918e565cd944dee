// strace as the hand that acts at the right call.
#include "support/traced.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

// Runs the program as a child of strace, by handing RunDovrake the strace path as binary and the
// program as an argument. RunInjected blocks until the end; StoppedRun does the same on a thread,
// so that the test can act while the program is stopped. That thread's side writes tracer_,
// result_ and done_, and the test's side alone uses tracee_. The order is WaitStopped, then
// Signal, then Continue, then Finish.
std::string FindStrace() {
  for (const char* p : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"}) {
    if (access(p, X_OK) == 0)
      return p;
  }
  return "";
}

namespace {

// For call "fsync", action "signal=STOP" and when "1" this gives "-e trace=fsync -e
// inject=fsync:signal=STOP:when=1 -- <program> <args>". An empty when leaves the suffix out.
std::vector<std::string> StraceArgs(const std::vector<std::string>& args,
                                    const Injection& at,
                                    const std::string& log = "/dev/null") {
  std::vector<std::string> a = {"-qq", "-o", log};
  if (!at.path.empty())
    a.insert(a.end(), {"-P", at.path});
  a.insert(a.end(), {"-e", "trace=" + at.call, "-e",
                     "inject=" + at.call + ":" + at.action +
                         (at.when.empty() ? "" : ":when=" + at.when),
                     "--", DOVRAKE_BINARY});
  a.insert(a.end(), args.begin(), args.end());
  return a;
}

RunOptions Traced(const RunOptions& opt) {
  RunOptions o = opt;
  o.binary = FindStrace();
  // The leak checker cannot work under ptrace.
  o.env.insert(o.env.begin(), {"ASAN_OPTIONS", "detect_leaks=0"});
  return o;
}

// The first child of pid, or 0.
pid_t ChildOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                  "/children");
  // Stays 0 when the file cannot be opened or lists no child yet.
  pid_t child = 0;
  f >> child;
  return child;
}

// Whether strace has logged the stop of its tracee.
bool LoggedStop(const std::string& log) {
  std::ifstream f(log);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return all.find("--- stopped by SIGSTOP ---") != std::string::npos;
}

}  // namespace

bool StraceUsable() {
  if (FindStrace().empty())
    return false;
  TempDrive d;
  const RunOptions opt = Traced(RunOptions());
  // A real run without injection, since an installed strace may still be refused ptrace.
  const RunResult r =
      RunDovrake(d, {"-qq", "-o", "/dev/null", "--", DOVRAKE_BINARY, "?"}, opt);
  return r.exit_code == 0 && r.out.find("Usage:") != std::string::npos;
}

RunResult RunInjected(const TempDrive& d, const std::vector<std::string>& args,
                      const Injection& at, const RunOptions& opt) {
  return RunDovrake(d, StraceArgs(args, at), Traced(opt));
}

// The object's address in the log name keeps two runs on one drive from reading each other's stop.
StoppedRun::StoppedRun(const TempDrive& d, const std::vector<std::string>& args,
                       const Injection& at, const RunOptions& opt)
    : log_(d.root() + ".stop." + std::to_string(reinterpret_cast<uintptr_t>(this)) +
           ".log") {
  RunOptions o = Traced(opt);
  o.started = [this](pid_t pid) { tracer_ = pid; };
  const std::vector<std::string> a = StraceArgs(args, at, log_);
  // The drive is captured by reference and must outlive the run; a and o are copied because they
  // end with the constructor.
  runner_ = std::thread([this, &d, a, o] {
    result_ = RunDovrake(d, a, o);
    done_ = true;
  });
}

// Destroying a std::thread that is still joinable would terminate the test program.
StoppedRun::~StoppedRun() {
  if (runner_.joinable())
    Finish();
}

bool StoppedRun::WaitStopped() {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(kRunTimeoutSeconds);
  while (!done_ && Clock::now() < deadline) {
    const pid_t t = tracer_;
    const pid_t tracee = t > 0 ? ChildOf(t) : 0;
    // Both are needed: a child exists before it stops, and only the log tells of the stop.
    if (tracee > 0 && LoggedStop(log_)) {
      tracee_ = tracee;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Does nothing before WaitStopped has returned true or after Continue, which clears tracee_.
void StoppedRun::Signal(int sig) {
  if (tracee_ > 0)
    kill(tracee_, sig);
}

void StoppedRun::Continue() {
  // Without a stop seen, whatever child the tracer has is let go all the
  // same, so that no stopped program outlives the test.
  const pid_t t = tracer_;
  const pid_t tracee = tracee_ > 0 ? tracee_ : (t > 0 ? ChildOf(t) : 0);
  if (tracee > 0)
    kill(tracee, SIGCONT);
  tracee_ = 0;
}

RunResult StoppedRun::Finish() {
  // A SIGCONT that comes while strace is still taking the stop in hand can
  // be lost, so it is sent again until the run has ended.
  const pid_t t = tracer_;
  // Taken before Continue, which clears tracee_, so that the loop below still has a pid to signal.
  const pid_t tracee = tracee_ > 0 ? tracee_ : (t > 0 ? ChildOf(t) : 0);
  Continue();
  while (!done_ && tracee > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!done_)
      kill(tracee, SIGCONT);
  }
  // The join comes before result_ is read, as the thread writes it.
  if (runner_.joinable())
    runner_.join();
  std::remove(log_.c_str());
  return result_;
}

RunResult RunStoppedAt(const TempDrive& d, const std::vector<std::string>& args,
                       const Injection& at, const std::function<void()>& while_stopped,
                       bool* stopped, const RunOptions& opt) {
  StoppedRun run(d, args, at, opt);
  const bool reached = run.WaitStopped();
  // Without a stop the callback is skipped, but the run is still finished and its result returned.
  if (reached)
    while_stopped();
  if (stopped != nullptr)
    *stopped = reached;
  return run.Finish();
}
