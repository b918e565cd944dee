// The read-only open of a regular file, refusing links and special files.
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"

int OpenRegularAt(int dir_fd, const char* name, int* fd, struct stat* st) {
  *fd = openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) {
    // O_NOFOLLOW says ELOOP for a link.
    if (errno == ELOOP)
      return kAccessDenied;
    return errno == ENOENT || errno == ENOTDIR ? kFileNotFound : DosErrorFromErrno(errno);
  }
  if (fstat(*fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(*fd);
    *fd = -1;
    return kAccessDenied;
  }
  return kDosOk;
}
