// The end of a run that the program stops itself, after the stop's own
// console lines.
#ifndef DOVRAKE_PLATFORM_RUN_END_STOP_H_
#define DOVRAKE_PLATFORM_RUN_END_STOP_H_

#include "platform/run/exit_status.h"

// "the run stopped: KIND" on standard error (with the status when strict),
// then EndRun with 0, or with the kind's status when strict.
[[noreturn]] void EndStop(StopKind kind);

#endif  // DOVRAKE_PLATFORM_RUN_END_STOP_H_
