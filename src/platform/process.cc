// Busy flags on the host: an exclusive create, file ages and process ids.
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dos_error.h"
#include "platform/host_error.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"

static int CreateExclusive(const Text& path, BlockFile* f) {
  f->fd = -1;
  HostPath hp;
  int rc = ResolveNewName(path, &hp);
  if (rc != kDosOk)
    return rc;
  DirChange change = BeginDirChange(hp.dir);
  // O_CREAT with O_EXCL checks and creates in one step, so a name that appears after
  // ResolveNewName still gives kFileExists.
  int fd =
      open(hp.Full().c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return errno == EEXIST ? kFileExists : DosErrorFromErrno(errno);
  NoteNameAdded(change, hp.name);
  f->fd = fd;
  return kDosOk;
}

int BlockCreateExclusive(const Text& path, BlockFile* f) {
  // Cleared because CreateExclusive can fail in ResolveNewName before any open, and an errno left
  // from earlier work would then be passed on as this failure's cause.
  errno = 0;
  int rc = CreateExclusive(path, f);
  return NotePathFailure("create", path, rc, errno);
}

uint32_t CurrentProcessId() {
  // The program never forks, so its id is asked once.
  static const uint32_t pid = static_cast<uint32_t>(getpid());
  return pid;
}

bool ProcessIsRunning(uint32_t pid) {
  // kill takes 0 and negative ids as process groups: 0xFFFFFFFF would become -1, which means every
  // process that may be signalled.
  if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX))
    return false;
  // EPERM: it runs, under another user.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

int FileAgeSeconds(const Text& path, int32_t* seconds) {
  *seconds = 0;
  HostPath hp;
  int rc = ResolveDosPath(path, Resolve::kExisting, &hp);
  if (rc != kDosOk)
    return rc;
  if (!hp.exists)
    return kFileNotFound;
  struct stat st;
  std::string host = hp.Full();
  // stat follows a symbolic link; when its target is gone, lstat gives the age of the link itself.
  if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) {
    return DosErrorFromErrno(errno);
  }
  // A modification time ahead of the clock counts as age 0.
  time_t age = time(nullptr) - st.st_mtim.tv_sec;
  if (age < 0)
    age = 0;
  *seconds = age > INT32_MAX ? INT32_MAX : static_cast<int32_t>(age);
  return kDosOk;
}
