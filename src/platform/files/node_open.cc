// Opens inside the node's tree: never through a link, regular files only.
#include "platform/files/node_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"

namespace {

// Why an open of name failed, told by a look at the entry itself where the
// error alone cannot tell (ELOOP for a link, ENOTDIR or EISDIR for the
// wrong kind). errno stays as the open left it.
NodeOpen WhyNot(int dir_fd, const char* name, int open_errno) {
  if (open_errno == ENOENT)
    return NodeOpen::kGone;
  struct stat st;
  const bool seen = fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  errno = open_errno;
  if (!seen)
    return NodeOpen::kFailed;
  if (S_ISLNK(st.st_mode))
    return NodeOpen::kLink;
  if (open_errno == ELOOP || open_errno == ENOTDIR || open_errno == EISDIR ||
      open_errno == ENXIO)
    return NodeOpen::kOtherKind;
  return NodeOpen::kFailed;
}

}  // namespace

NodeOpen NodeOpenFile(int dir_fd, const char* name, int access, int* fd,
                      struct stat* st) {
  *fd = -1;
  // 1. A look first, so that a device or a FIFO is not even opened: the open
  //    of some devices does something by itself.
  if (fstatat(dir_fd, name, st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? NodeOpen::kGone : NodeOpen::kFailed;
  if (S_ISLNK(st->st_mode))
    return NodeOpen::kLink;
  if (!S_ISREG(st->st_mode))
    return NodeOpen::kOtherKind;
  // 2. The open, which another program may have raced with a link or a
  //    FIFO under the name since: refused again by the flags, or by the look
  //    at what was opened.
  const int got =
      openat(dir_fd, name, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (got < 0)
    return WhyNot(dir_fd, name, errno);
  if (fstat(got, st) != 0 || !S_ISREG(st->st_mode)) {
    const int saved = errno;
    close(got);
    errno = saved;
    return NodeOpen::kOtherKind;
  }
  *fd = got;
  return NodeOpen::kOpened;
}

NodeOpen NodeOpenDir(int dir_fd, const char* name, int* fd) {
  *fd = -1;
  const int got =
      openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (got < 0)
    return WhyNot(dir_fd, name, errno);
  *fd = got;
  return NodeOpen::kOpened;
}

int NodeOpenDosError(NodeOpen result) {
  switch (result) {
    case NodeOpen::kOpened:
      return kDosOk;
    case NodeOpen::kGone:
      return kFileNotFound;
    case NodeOpen::kLink:
    case NodeOpen::kOtherKind:
      return kAccessDenied;
    case NodeOpen::kFailed:
      break;
  }
  return errno == ENOENT || errno == ENOTDIR ? kFileNotFound : DosErrorFromErrno(errno);
}
