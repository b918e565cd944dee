// Start and end of a run, and Ctrl-Break.
//
// Calling sequence: main calls InitPlatform first, with the run's settings
// (settings.h), before any other service.
// Every end of the run goes through EndRun (or RunError, or Ctrl-Break, which
// ends with exit code 255); all of them first remove the temporary files not
// committed and the busy flags still owned (exit_cleanup.h), so none outlives
// the run, and restore the console. Ctrl-Break is SIGINT, and every other
// signal that ends a process by default and can be caught (SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM) counts as one.
#ifndef DOVRAKE_PLATFORM_RUN_RUN_CONTROL_H_
#define DOVRAKE_PLATFORM_RUN_RUN_CONTROL_H_

#include "platform/run/settings.h"

// Sets the platform up as settings say (the drives, the case of new names,
// the exit status) and installs the break handler.
void InitPlatform(const Settings& settings);

// Ends the run log with its last line (run_log.h), flushes standard output,
// removes the registered files and exits with code.
[[noreturn]] void EndRun(int exit_code);

// Ctrl-Break held back over a step that must not be cut in two, such as a
// file given its name and then registered for removal: a break that
// comes meanwhile ends the run at ReleaseBreak, after the step. Not nested.
void HoldBreak();
void ReleaseBreak();

// Drops a break held back or waiting without ending the run (for a test
// that starts the run over).
void ClearHeldBreak();

#endif  // DOVRAKE_PLATFORM_RUN_RUN_CONTROL_H_
