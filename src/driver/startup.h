// The program's entry: start values, banner, help text, the search for the
// configuration file, the dispatch to exactly one command, and the end of the
// run once the command returns.
#ifndef DOVRAKE_DRIVER_STARTUP_H_
#define DOVRAKE_DRIVER_STARTUP_H_

#include "platform/dos/command_line.h"

// Runs the whole program on the command line cmd; never returns.
[[noreturn]] void RunProgram(const CommandLine& cmd);

#endif  // DOVRAKE_DRIVER_STARTUP_H_
