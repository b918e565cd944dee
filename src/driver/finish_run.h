// The common end of every run in which a command has done its work: the
// D'Bridge rescan semaphore when configured, the elapsed time, exit code 0.
//
// Calling sequence: the driver calls FinishRun once, after the command has
// returned. The error stops that the program makes itself end the run before
// that: such a run leaves no semaphore and prints no elapsed time. A
// semaphore that cannot be made ends the run with the run-time error report.
#ifndef DOVRAKE_DRIVER_FINISH_RUN_H_
#define DOVRAKE_DRIVER_FINISH_RUN_H_

#include <cstdint>

#include "config/config.h"
#include "platform/dos/clock.h"

// start_seconds: the time of day the run started, from SecondsOfDay.
[[noreturn]] void FinishRun(const Config& cfg, int32_t start_seconds);

// Whole seconds since midnight of one clock reading; hundredths are dropped.
int32_t SecondsOfDay(const DosTime& t);

// The seconds from start to end, both seconds of the day. A run that passes
// midnight ends at a smaller reading than it started; it counts the day it
// crossed, so the figure is never negative.
int32_t ElapsedSeconds(int32_t start, int32_t end);

#endif  // DOVRAKE_DRIVER_FINISH_RUN_H_
