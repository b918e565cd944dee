// The common end of every run in which a command has done its work: the
// D'Bridge rescan semaphore when configured, the elapsed time, the summary
// line in the run log, exit code 0.
//
// Calling sequence: the driver calls FinishRun once, after the command has
// returned. The error stops that the program makes itself end the run before
// that: such a run leaves no semaphore and prints no elapsed time. A
// semaphore that cannot be made ends the run with the run-time error report.
#ifndef DOVRAKE_DRIVER_FINISH_RUN_H_
#define DOVRAKE_DRIVER_FINISH_RUN_H_

#include <cstdint>
#include <string>

#include "config/config.h"
#include "platform/dos/clock.h"

// What the run did, for the one line that ends it in the run log.
struct RunSummary {
  int32_t MsgsMade = 0;
  int32_t Duplicates = 0;
  int32_t FlowFilesConverted = 0;
  int32_t FlowFilesPassedOver = 0;
  int32_t BundlesCut = 0;
};

// start_seconds: the time of day the run started, from SecondsOfDay. The
// run log ends with the summary line (RunSummaryLine, marked "="), with the
// elapsed time printed. A run that passed flow files over says so on
// standard error and, with the strict exit status, ends with
// kPassedOverStatus.
[[noreturn]] void FinishRun(const Config& cfg, int32_t start_seconds,
                            const RunSummary& summary);

// "Summary: messages made 3, duplicates 0, flow files converted 1, passed
// over 0, bundles cut 0, elapsed 2 s".
std::string RunSummaryLine(const RunSummary& summary, int32_t elapsed_seconds);

// Whole seconds since midnight of one clock reading; hundredths are dropped.
int32_t SecondsOfDay(const DosTime& t);

// The seconds from start to end, both seconds of the day. A run that passes
// midnight ends at a smaller reading than it started; it counts the day it
// crossed, so the figure is never negative.
int32_t ElapsedSeconds(int32_t start, int32_t end);

#endif  // DOVRAKE_DRIVER_FINISH_RUN_H_
