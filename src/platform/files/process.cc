// Busy flags of other programs on the host: file ages and process ids.
#include "platform/files/process.h"

#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_path.h"
#include "platform/run/current_dir.h"

uint32_t CurrentProcessId() {
  // The program never forks, so its id is asked once.
  static const uint32_t pid = static_cast<uint32_t>(getpid());
  return pid;
}

bool ProcessIsRunning(uint32_t pid) {
  if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX))
    return false;
  // EPERM: it runs, under another user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int FileAgeSeconds(const Text& path, int32_t* seconds) {
  *seconds = 0;
  HostPath hp;
  int rc = ResolveDosPath(path, Resolve::kExisting, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk)
    return rc;
  if (!hp.exists)
    return kFileNotFound;
  struct stat st;
  std::string host = hp.Full();
  if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) {
    return DosErrorFromErrno(errno);
  }
  time_t age = time(nullptr) - st.st_mtim.tv_sec;
  if (age < 0)
    age = 0;
  *seconds = age > INT32_MAX ? INT32_MAX : static_cast<int32_t>(age);
  return kDosOk;
}
