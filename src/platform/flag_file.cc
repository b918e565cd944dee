// Busy flags on the host: a bounded, non-blocking read of a regular file,
// flock as the claim on a stale one, and names in the case of a neighbour.
#include "platform/flag_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/dos_error.h"
#include "platform/host_error.h"
#include "platform/host_path.h"

namespace {

// The host path of the entry path names now; kFileNotFound when none.
int HostOf(const Text& path, std::string* host) {
  HostPath hp;
  const int rc = ResolveExistingName(path, &hp);
  if (rc != kDosOk)
    return rc;
  *host = hp.Full();
  return kDosOk;
}

}  // namespace

namespace {

// Opens a flag without waiting, claims it with a lock and erases it by identity. FlagOpenIn
// records device, inode, age and first bytes in the FlagFile; FlagClaimIn locks that same
// descriptor, checks that the name still leads to the same file and adds the mode. FlagEraseIn
// passes device, inode and mode on, so it needs both calls before it. The lock lasts until
// FlagClose.
constexpr time_t kBootMarginSeconds = 60;

// The wall-clock time of the host's last start is now less the time since
// then (CLOCK_BOOTTIME counts the time suspended too).
bool WrittenBeforeBoot(time_t mtime) {
  struct timespec now;
  struct timespec up;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || clock_gettime(CLOCK_BOOTTIME, &up) != 0)
    return false;
  // With now at 10000 and 3000 seconds up, the start was at 7000 and a flag counts as older below
  // 6940; the margin keeps a doubtful one on the newer side.
  return mtime < now.tv_sec - up.tv_sec - kBootMarginSeconds;
}

}  // namespace

int FlagOpen(const Text& path, FlagFile* flag) {
  FlagClose(flag);
  std::string host;
  int rc = HostOf(path, &host);
  if (rc != kDosOk)
    return rc;
  const int fd =
      open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return errno == ELOOP ? kAccessDenied : DosErrorFromErrno(errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  flag->fd = fd;
  flag->dev = static_cast<uint64_t>(st.st_dev);
  flag->ino = static_cast<uint64_t>(st.st_ino);
  time_t age = time(nullptr) - st.st_mtim.tv_sec;
  if (age < 0)
    age = 0;
  flag->age_seconds = age > INT32_MAX ? INT32_MAX : static_cast<int32_t>(age);
  flag->before_boot = WrittenBeforeBoot(st.st_mtim.tv_sec);
  flag->head_size = 0;
  while (flag->head_size < sizeof flag->head) {
    const ssize_t n =
        read(fd, flag->head + flag->head_size, sizeof flag->head - flag->head_size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    flag->head_size += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

int FlagClaim(const Text& path, FlagFile* flag) {
  if (flag->fd < 0)
    return kFileNotOpen;
  while (flock(flag->fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR)
      return errno == EWOULDBLOCK ? kAccessDenied : DosErrorFromErrno(errno);
  }
  std::string host;
  int rc = HostOf(path, &host);
  if (rc != kDosOk)
    return rc;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0)
    return errno == ENOENT ? kFileNotFound : DosErrorFromErrno(errno);
  if (static_cast<uint64_t>(st.st_dev) != flag->dev ||
      static_cast<uint64_t>(st.st_ino) != flag->ino)
    return kFileNotFound;
  return kDosOk;
}

void FlagClose(FlagFile* flag) {
  if (flag->fd >= 0)
    close(flag->fd);
  flag->fd = -1;
}

Text NameInCaseOf(const Text& path, const Text& name) {
  HostPath hp;
  if (ResolveDosPath(path, Resolve::kExisting, &hp) != kDosOk || !hp.exists)
    return name;
  Text cased = name;
  for (std::size_t i = 0; i < cased.size() && i < hp.name.size(); ++i) {
    const char host = hp.name[i];
    char& c = cased.ch[i];
    if (host >= 'a' && host <= 'z' && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return cased;
}
