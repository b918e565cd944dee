// Busy flags on the host: a bounded, non-blocking read of a regular file,
// flock as the claim on a stale one, and names in the case of a neighbour.
#include "platform/files/flag_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/files/node_open.h"

namespace {

constexpr time_t kBootMarginSeconds = 60;

// The wall-clock time of the host's last start is now less the time since
// then (CLOCK_BOOTTIME counts the time suspended too).
bool WrittenBeforeBoot(time_t mtime) {
  struct timespec now;
  struct timespec up;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0 || clock_gettime(CLOCK_BOOTTIME, &up) != 0)
    return false;
  return mtime < now.tv_sec - up.tv_sec - kBootMarginSeconds;
}

}  // namespace

int FlagOpenIn(const NewFileDir& dir, const Text& name, FlagFile* flag) {
  FlagClose(flag);
  if (!SharedNameOf(dir, name, &flag->name))
    return kFileNotFound;
  int fd = -1;
  struct stat st;
  const NodeOpen got = NodeOpenFile(dir.fd, flag->name.host.c_str(), O_RDONLY, &fd, &st);
  if (got != NodeOpen::kOpened)
    return NodeOpenDosError(got);
  flag->fd = fd;
  flag->dev = static_cast<uint64_t>(st.st_dev);
  flag->ino = static_cast<uint64_t>(st.st_ino);
  const time_t age = time(nullptr) - st.st_mtim.tv_sec;
  flag->age_seconds = age > INT32_MAX   ? INT32_MAX
                      : age < INT32_MIN ? INT32_MIN
                                        : static_cast<int32_t>(age);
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

int FlagClaimIn(const NewFileDir& dir, FlagFile* flag) {
  if (flag->fd < 0)
    return kFileNotOpen;
  while (flock(flag->fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR)
      return errno == EWOULDBLOCK ? kAccessDenied : DosErrorFromErrno(errno);
  }
  FileId named;
  const int rc = NamedFileIdIn(dir, flag->name, &named);
  if (rc != kDosOk)
    return rc;
  if (named.dev != flag->dev || named.ino != flag->ino)
    return kFileNotFound;
  flag->mode = named.mode;
  return kDosOk;
}

int FlagEraseIn(NewFileDir* dir, const FlagFile& flag) {
  FileId named;
  named.dev = flag.dev;
  named.ino = flag.ino;
  // Claimed, so judged stale: the owner's write bit, which keeps a file of
  // the node from being erased, does not keep a dead program's flag.
  named.mode = flag.mode | S_IWUSR;
  return EraseSharedFile(dir, flag.name, named);
}

void FlagClose(FlagFile* flag) {
  if (flag->fd >= 0)
    close(flag->fd);
  flag->fd = -1;
}

Text NameInCaseOf(const SharedName& neighbour, const Text& name) {
  Text cased = name;
  for (std::size_t i = 0; i < cased.size() && i < neighbour.host.size(); ++i) {
    const char host = neighbour.host[i];
    char& c = cased.ch[i];
    if (host >= 'a' && host <= 'z' && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return cased;
}
