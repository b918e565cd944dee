// The common end of every run in which a command has done its work: the
// D'Bridge rescan semaphore when configured, the elapsed time, exit code 0.
#ifndef DOVRAKE_DRIVER_FINISH_RUN_H_
#define DOVRAKE_DRIVER_FINISH_RUN_H_

[[noreturn]] void FinishRun();

#endif  // DOVRAKE_DRIVER_FINISH_RUN_H_
