// The run's lock on a directory: flock on a descriptor of the directory,
// kept open until the process ends.
#include "platform/files/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_path.h"
#include "platform/run/current_dir.h"

namespace {

// The directory asked for, held open for the whole run: closing it would
// drop the lock. -1 while nothing is asked for.
int g_lock_fd = -1;

}  // namespace

DirLockResult DirLockTry(const Text& dir) {
  HostPath hp;
  const int rc = ResolveDosPath(dir, Resolve::kDirectory, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk)
    return kDirLockUnavailable;
  const int fd = open(hp.Full().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return kDirLockUnavailable;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      g_lock_fd = fd;
      return kDirLockHeld;
    }
    if (errno == EINTR)
      continue;
    if (errno == EWOULDBLOCK) {
      g_lock_fd = fd;
      return kDirLockBusy;
    }
    close(fd);
    return kDirLockUnavailable;
  }
}

void DirLockWait() {
  if (g_lock_fd < 0)
    return;
  while (flock(g_lock_fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void DirLockRelease() {
  if (g_lock_fd >= 0)
    close(g_lock_fd);
  g_lock_fd = -1;
}
