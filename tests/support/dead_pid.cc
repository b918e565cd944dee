// A process id that surely runs no more; see dead_pid.h.
#include "support/dead_pid.h"

#include <sys/wait.h>
#include <unistd.h>

pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0)
    _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}
