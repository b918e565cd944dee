// The program's entry: start values, banner, help text, the search for the
// configuration file, and the dispatch to exactly one command.
#ifndef DOVRAKE_DRIVER_STARTUP_H_
#define DOVRAKE_DRIVER_STARTUP_H_

// Runs the whole program; never returns.
[[noreturn]] void RunProgram();

// Chooses the configuration file's name and finds it; on return
// g_config.ConfigPath names an existing file.
void LocateConfig();

#endif  // DOVRAKE_DRIVER_STARTUP_H_
