// The command line as DOS hands it to a program: one command tail, split
// into parameters at blanks and control characters, with no quoting. The
// host's separate arguments are joined back with one blank first, so quotes
// mean nothing and an argument holding a blank becomes two parameters.
#ifndef DOVRAKE_PLATFORM_DOS_COMMAND_LINE_H_
#define DOVRAKE_PLATFORM_DOS_COMMAND_LINE_H_

#include <vector>

#include "text/text.h"

struct CommandLine {
  std::vector<Text> params;
};

// The parameters of the host's arguments argv[1] to argv[argc - 1].
CommandLine ReadCommandLine(int argc, char** argv);

int ParamCount(const CommandLine& line);
// n from 1; the empty text beyond the count.
Text ParamStr(const CommandLine& line, int n);

#endif  // DOVRAKE_PLATFORM_DOS_COMMAND_LINE_H_
