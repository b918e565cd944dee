// The program's entry: start values, banner, help text, the search for the
// configuration file, and the dispatch to exactly one command.
#ifndef DOVRAKE_DRIVER_STARTUP_H_
#define DOVRAKE_DRIVER_STARTUP_H_

#include <string_view>

// Runs the whole program; never returns.
[[noreturn]] void RunProgram();

// The name and version, printed alone by --version.
inline constexpr std::string_view kVersionLine = "dovrake 1.50";

// Parameter 1 asks for the help text: "?" whatever follows, or "--help",
// "-h" or "/?" as the only parameter.
bool IsHelpRequest();
// "--version" as the only parameter.
bool IsVersionRequest();

// Chooses the configuration file's name and finds it; on return
// g_config.ConfigPath names an existing file.
void LocateConfig();

#endif  // DOVRAKE_DRIVER_STARTUP_H_
