// The program's entry: start values, banner, help text, the search for the
// configuration file, the dispatch to exactly one command, and the end of the
// run once the command returns.
#ifndef DOVRAKE_DRIVER_STARTUP_H_
#define DOVRAKE_DRIVER_STARTUP_H_

// Runs the whole program; never returns.
[[noreturn]] void RunProgram();

#endif  // DOVRAKE_DRIVER_STARTUP_H_
