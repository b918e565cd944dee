// A process id that surely runs no more, for busy flags and temporary files
// left by runs that are gone.
#ifndef DOVRAKE_TESTS_SUPPORT_DEAD_PID_H_
#define DOVRAKE_TESTS_SUPPORT_DEAD_PID_H_

#include <sys/types.h>

// The id of a child that has exited and been reaped.
pid_t DeadPid();

#endif  // DOVRAKE_TESTS_SUPPORT_DEAD_PID_H_
