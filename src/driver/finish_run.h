// The common end of every run in which a command has done its work: the
// D'Bridge rescan semaphore when configured, the elapsed time, exit code 0.
//
// The commands call FinishRun as their last step. The error stops that the
// program makes itself do not: such a run leaves no semaphore and prints no
// elapsed time.
#ifndef DOVRAKE_DRIVER_FINISH_RUN_H_
#define DOVRAKE_DRIVER_FINISH_RUN_H_

#include <cstdint>

#include "platform/environment.h"

[[noreturn]] void FinishRun();

// Whole seconds since midnight of one clock reading; hundredths are dropped.
int32_t SecondsOfDay(const DosTime& t);

// The seconds from start to end, both seconds of the day. A run that passes
// midnight ends at a smaller reading than it started; it counts the day it
// crossed, so the figure is never negative.
int32_t ElapsedSeconds(int32_t start, int32_t end);

#endif  // DOVRAKE_DRIVER_FINISH_RUN_H_
