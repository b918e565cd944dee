// Start and end of a run: the command tail and Ctrl-Break.
#include "platform/run/run_control.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run/exit_cleanup.h"
#include "platform/run/exit_status.h"
#include "platform/run/out_of_memory.h"

namespace {

std::vector<Text> g_params;
// A break that comes while it is held back waits here until ReleaseBreak.
volatile sig_atomic_t g_break_held = 0;
volatile sig_atomic_t g_break_waiting = 0;

// Every signal that would end the process by default ends the run as
// Ctrl-Break does, so a hang-up, a quit key, a timer or a user signal from a
// mailer's script never leaves a temporary file or a busy flag behind.
constexpr int kBreakSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT,
                                 SIGUSR1, SIGUSR2, SIGALRM};

void AddBreakSignals(sigset_t* set) {
  for (int sig : kBreakSignals)
    sigaddset(set, sig);
}

[[noreturn]] void EndByBreak(int sig) {
  RunExitCleanup();
  _exit(BreakExitStatus(sig, StrictExitStatus()));
}

extern "C" void OnBreak(int sig) {
  if (g_break_held) {
    g_break_waiting = sig;
    return;
  }
  EndByBreak(sig);
}

}  // namespace

void InitPlatform(int argc, char** argv) {
  CatchOutOfMemory();
  // DOS hands the program one command tail; the host's separate arguments
  // are joined back into one and split the DOS way, so quotes mean nothing
  // and an argument holding a blank becomes two parameters.
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      tail += ' ';
    tail += argv[i];
  }
  ReadExitStatusSetting();
  g_params.clear();
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && static_cast<unsigned char>(tail[i]) <= 0x20)
      ++i;
    std::size_t j = i;
    while (j < tail.size() && static_cast<unsigned char>(tail[j]) > 0x20)
      ++j;
    if (j > i)
      g_params.push_back(Text(std::string_view(tail).substr(i, j - i)));
    i = j;
  }

  struct sigaction sa = {};
  sa.sa_handler = OnBreak;
  // A break held back returns to the call it came in, which goes on.
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  AddBreakSignals(&sa.sa_mask);
  for (int sig : kBreakSignals)
    sigaction(sig, &sa, nullptr);
  // A closed output pipe and a file size limit give errors to report, not
  // signals that end the run without one.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void EndRun(int exit_code) {
  RunExitCleanup();
  std::fflush(stdout);
  std::exit(exit_code);
}

int ParamCount() {
  return static_cast<int>(g_params.size());
}

Text ParamStr(int n) {
  if (n < 1 || n > ParamCount())
    return Text();
  return g_params[static_cast<std::size_t>(n - 1)];
}

// Held back by the handler itself rather than by the signal mask, which
// would cost two system calls for every busy flag.
void HoldBreak() {
  g_break_held = 1;
}

void ReleaseBreak() {
  g_break_held = 0;
  if (g_break_waiting != 0)
    EndByBreak(g_break_waiting);
}
