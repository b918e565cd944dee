// Replacing a file by rename: a hidden file beside it, flushed, then renamed
// over it, and the directory flushed.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos_error.h"
#include "platform/exit_cleanup.h"
#include "platform/host_error.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"

namespace {

// Replaces an existing file through a temporary one in the same directory. Begin resolves the
// target and opens the temporary file, the caller fills r->file, then ReplaceCommit or
// ReplaceAbandon ends it. r->temp is set only while a temporary file may still need removing.
int Begin(const Text& path, ReplaceFile* r) {
  r->file.fd = -1;
  r->temp.clear();
  HostPath hp;
  const int rc = ResolveExistingName(path, &hp);
  if (rc != kDosOk)
    return rc;
  r->target = hp.Full();
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".dovrake-%ld-r%u.tmp", static_cast<long>(getpid()),
                  counter++);
    std::string temp = JoinHost(hp.dir, name);
    // Registered before it exists, so no way out can leave it behind.
    if (!RegisterTempFile(temp))
      return kAccessDenied;
    const int fd =
        open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      // On EEXIST the file is not ours; left registered, exit cleanup would remove it.
      ForgetTempFile(temp);
      if (err == EEXIST)
        continue;
      return DosErrorFromErrno(err);
    }
    r->file.fd = fd;
    r->temp = temp;
    return kDosOk;
  }
  return kAccessDenied;
}

}  // namespace

int ReplaceBegin(const Text& path, ReplaceFile* r) {
  // Begin can refuse without a failed host call, and a stale errno would then be noted as the
  // cause.
  errno = 0;
  const int rc = Begin(path, r);
  return NotePathFailure("create", path, rc, errno);
}

int ReplaceCommit(ReplaceFile* r) {
  if (r->file.fd < 0)
    return kFileNotOpen;
  errno = 0;
  // The contents are flushed before the rename, or a crash could leave the target name on an
  // incomplete file.
  if (fsync(r->file.fd) != 0)
    return NoteFileFailure("flush", r->file.fd, kDiskWriteError, errno);
  // "/a/b.msg" gives "/a"; "/b.msg" gives an empty string, taken as "/" below.
  const std::string dir = r->target.substr(0, r->target.rfind('/'));
  if (renameat2(AT_FDCWD, r->temp.c_str(), AT_FDCWD, r->target.c_str(), 0) != 0)
    return NoteFileFailure("rename", r->file.fd, DosErrorFromErrno(errno), errno);
  // The target now holds the new contents, so an error returned from here on does not mean the old
  // file is still there.
  ForgetTempFile(r->temp);
  r->temp.clear();
  ForgetListing(dir.empty() ? std::string("/") : dir);
  int rc = BlockClose(&r->file);
  if (rc != kDosOk && rc != kFileNotOpen)
    return rc;
  // The rename is a change of the directory, which flushing the file alone need not make durable.
  const int dir_fd =
      open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0)
    return NoteFileFailure("open", -1, DosErrorFromErrno(errno), errno);
  rc = fsync(dir_fd) == 0 ? kDosOk : kDiskWriteError;
  if (rc != kDosOk)
    NoteFileFailure("flush", dir_fd, rc, errno);
  close(dir_fd);
  return rc;
}

void ReplaceAbandon(ReplaceFile* r) {
  if (r->file.fd >= 0)
    BlockClose(&r->file);
  // Empty after a completed rename, so the target is left alone.
  if (r->temp.empty())
    return;
  unlink(r->temp.c_str());
  ForgetTempFile(r->temp);
  r->temp.clear();
}
