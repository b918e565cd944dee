// Standard output, line by line as the DOS console shows it.
//
// Every line ends in CR LF and is flushed at once, so a prompt is on screen
// before the program waits for input and no line is lost when a run is cut
// short. A failed write ends the run with the run-time error report.
#ifndef DOVRAKE_PLATFORM_RUN_CONSOLE_H_
#define DOVRAKE_PLATFORM_RUN_CONSOLE_H_

#include <string_view>

void WriteLine(std::string_view line);
inline void WriteEmptyLine() {
  WriteLine(std::string_view());
}

// Lines gathered beforehand, each ended by CR LF (the writer's lines of a
// batch of messages, printed once the batch is made), written in one write
// and logged line by line.
void WriteLines(std::string_view lines);

// One line ended by LF alone, as Unix tools read it: the --version line.
void WriteUnixLine(std::string_view line);

#endif  // DOVRAKE_PLATFORM_RUN_CONSOLE_H_
