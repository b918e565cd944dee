// Start and end of a run, and Ctrl-Break.
#include "platform/run/run_control.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos/drive_table.h"
#include "platform/run/exit_cleanup.h"
#include "platform/run/exit_status.h"
#include "platform/run/out_of_memory.h"
#include "platform/run/run_log.h"

namespace {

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

void InitPlatform(const Settings& settings) {
  CatchOutOfMemory();
  SetUpDrives(settings.dos);
  SetStrictExitStatus(settings.strict_exit_status);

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
  RunLogEnd();
  RunExitCleanup();
  std::fflush(stdout);
  std::exit(exit_code);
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

void ClearHeldBreak() {
  g_break_held = 0;
  g_break_waiting = 0;
}
