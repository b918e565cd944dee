// Standard output, line by line as the DOS console shows it.
//
// Every line ends in CR LF and is flushed at once, so a prompt is on screen
// before the program waits for input and no line is lost when a run is cut
// short. A failed write ends the run with the run-time error report.
#ifndef DOVRAKE_PLATFORM_RUN_CONSOLE_H_
#define DOVRAKE_PLATFORM_RUN_CONSOLE_H_

#include <string_view>

// A line that the run log keeps too (a message made, a duplicate, a bundle
// cut, a warning, an error): every console line but those below.
void WriteLine(std::string_view line);
inline void WriteEmptyLine() {
  WriteLine(std::string_view());
}
// A line that only tells where the run is (the banner, "Reading",
// "Searching", "Elapsed Time"): on the console, not in the run log.
void WriteProgressLine(std::string_view line);

// Lines gathered beforehand, each ended by CR LF (the writer's lines of a
// batch of messages, printed once the batch is made), written in one write;
// logged, those of them that the run log keeps (as WriteLine's), in order.
void WriteLines(std::string_view lines, std::string_view logged);

// One line ended by LF alone, as Unix tools read it: the --version line.
void WriteUnixLine(std::string_view line);

#endif  // DOVRAKE_PLATFORM_RUN_CONSOLE_H_
