// The run's lock on a directory: flock on a descriptor of the directory,
// kept open until the process ends.
#include "platform/files/dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_path.h"
#include "platform/run/current_dir.h"

namespace {

// The directory asked for, held open for the whole run: closing it would
// drop the lock. -1 while nothing is asked for.
int g_lock_fd = -1;

// Ends a blocked flock with EINTR when the wait's time is up. Installed
// without SA_RESTART for the wait only; afterwards the signal is ignored, so
// that a tick still pending cannot break off a later call.
void OnWaitTick(int) {}

bool Passed(const struct timespec& deadline) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec > deadline.tv_sec ||
         (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

// The wait in the kernel's queue (where lslocks shows it), ended by a timer
// signal at the deadline. The timer ticks on after that, so a tick that
// falls just before flock is entered is followed by one that ends it.
bool WaitQueued(int fd, const struct timespec& deadline, int32_t seconds, timer_t timer) {
  struct itimerspec when = {};
  when.it_value.tv_sec = seconds;
  when.it_interval.tv_nsec = 200000000L;  // a fifth of a second
  if (timer_settime(timer, 0, &when, nullptr) != 0)
    return false;
  for (;;) {
    if (flock(fd, LOCK_EX) == 0)
      return true;
    if (errno != EINTR || Passed(deadline))
      return false;
  }
}

// Where no timer can be had: a look every tenth of a second.
bool WaitPolled(int fd, const struct timespec& deadline) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
      return false;
    if (Passed(deadline))
      return false;
    struct timespec tenth = {0, 100000000L};
    nanosleep(&tenth, nullptr);
  }
}

// The lock that could not be had, with the host's reason: the directory
// itself is fine, so the reason is the call's, not what the entry is.
void NoteNoLock(const Text& dir, const HostPath& hp, int err) {
  HostFailure f;
  f.code = DosErrorFromErrno(err);
  f.op = "lock";
  f.dos_path.assign(dir.view());
  f.host_path = hp.Full();
  f.reason = std::strerror(err);
  NoteHostFailure(f);
}

}  // namespace

DirLockResult DirLockTry(const Text& dir) {
  HostPath hp;
  errno = 0;
  const int rc = ResolveDosPath(dir, Resolve::kDirectory, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk) {
    NotePathFailure("lock", dir, rc, errno);
    return kDirLockUnavailable;
  }
  const int fd = open(hp.Full().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    NoteNoLock(dir, hp, errno);
    return kDirLockUnavailable;
  }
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
    // ENOLCK: the file system keeps no locks (some network mounts).
    NoteNoLock(dir, hp, errno);
    close(fd);
    return kDirLockUnavailable;
  }
}

bool DirLockWait(int32_t seconds) {
  if (g_lock_fd < 0)
    return true;
  if (seconds <= 0)
    return false;
  struct timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += seconds;

  struct sigaction tick = {};
  tick.sa_handler = OnWaitTick;
  sigemptyset(&tick.sa_mask);
  struct sigevent ev = {};
  ev.sigev_notify = SIGEV_SIGNAL;
  ev.sigev_signo = SIGRTMIN;
  timer_t timer;
  if (sigaction(SIGRTMIN, &tick, nullptr) != 0 ||
      timer_create(CLOCK_MONOTONIC, &ev, &timer) != 0)
    return WaitPolled(g_lock_fd, deadline);
  const bool held = WaitQueued(g_lock_fd, deadline, seconds, timer);
  timer_delete(timer);
  signal(SIGRTMIN, SIG_IGN);
  return held;
}

uint32_t DirLockHolder() {
  struct stat st;
  if (g_lock_fd < 0 || fstat(g_lock_fd, &st) != 0)
    return 0;
  // "1: FLOCK  ADVISORY  WRITE 4711 08:01:131090 0 EOF"; a waiter's line has
  // "->" after the number, and the device is major:minor in hex.
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream words(line);
    std::string number, kind, advisory, access, where;
    long pid = 0;
    if (!(words >> number >> kind >> advisory >> access >> pid >> where))
      continue;
    if (kind == "FLOCK" && where == id && pid > 0 && pid <= 0x7FFFFFFF)
      return static_cast<uint32_t>(pid);
  }
  return 0;
}

void DirLockRelease() {
  if (g_lock_fd >= 0)
    close(g_lock_fd);
  g_lock_fd = -1;
}
