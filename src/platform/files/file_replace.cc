// Replacing a file by rename: a hidden file beside it, flushed, then renamed
// over it, and the directory flushed, all through the held directory.
#include "platform/files/file_replace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dir_listing.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_failure.h"
#include "platform/run/exit_cleanup.h"

namespace {

Text PathIn(const NewFileDir& dir, const SharedName& name) {
  Text path = dir.dos;
  path.Append('\\');
  path.Append(name.dos);
  return path;
}

// The owner and group of like where the run may give both (root), else the
// group alone (a member of it may); then the permission bits, after the
// owner, since a change of owner clears set-id bits, which are not kept.
// False when the group or the bits could not be given.
bool GiveAccessOf(int fd, const FileId& like) {
  const uid_t uid = static_cast<uid_t>(like.uid);
  const gid_t gid = static_cast<gid_t>(like.gid);
  bool kept = fchown(fd, uid, gid) == 0 || fchown(fd, static_cast<uid_t>(-1), gid) == 0;
  const mode_t bits = static_cast<mode_t>(like.mode) & 0777;
  kept = fchmod(fd, bits) == 0 && kept;
  return kept;
}

}  // namespace

int ReplaceBeginIn(const NewFileDir& dir, const SharedName& name, ReplaceFile* r) {
  r->file.fd = -1;
  r->flushed = false;
  r->temp.clear();
  r->dir_fd = dir.fd;
  r->dir = dir.host;
  r->target = name.host;
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char temp[64];
    std::snprintf(temp, sizeof temp, ".dovrake-%ld-r%u.tmp", static_cast<long>(getpid()),
                  counter++);
    // Registered before it exists, so no way out can leave it behind.
    if (!RemoveOnExit(dir.fd, temp))
      return NotePathFailure("create", PathIn(dir, name), kAccessDenied, 0);
    const int fd =
        openat(dir.fd, temp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      ForgetOnExit(dir.fd, temp);
      if (err == EEXIST)
        continue;
      return NotePathFailure("create", PathIn(dir, name), DosErrorFromErrno(err), err);
    }
    r->file.fd = fd;
    r->temp = temp;
    return kDosOk;
  }
  // Every hidden name taken.
  return NotePathFailure("create", PathIn(dir, name), kAccessDenied, EEXIST);
}

int ReplaceFlush(ReplaceFile* r, const FileId& like, bool* kept_access) {
  *kept_access = true;
  if (r->file.fd < 0)
    return kFileNotOpen;
  *kept_access = GiveAccessOf(r->file.fd, like);
  if (fsync(r->file.fd) != 0)
    return NoteFileFailure("flush", r->file.fd, kDiskWriteError, errno);
  r->flushed = true;
  return kDosOk;
}

int ReplaceCommit(ReplaceFile* r) {
  if (r->file.fd < 0)
    return kFileNotOpen;
  if (!r->flushed && fsync(r->file.fd) != 0)
    return NoteFileFailure("flush", r->file.fd, kDiskWriteError, errno);
  if (renameat2(r->dir_fd, r->temp.c_str(), r->dir_fd, r->target.c_str(), 0) != 0)
    return NoteFileFailure("rename", r->file.fd, DosErrorFromErrno(errno), errno);
  ForgetOnExit(r->dir_fd, r->temp);
  r->temp.clear();
  ForgetListing(r->dir);
  int rc = BlockClose(&r->file);
  if (rc != kDosOk && rc != kFileNotOpen)
    return rc;
  rc = fsync(r->dir_fd) == 0 ? kDosOk : kDiskWriteError;
  if (rc != kDosOk)
    NoteFileFailure("flush", r->dir_fd, rc, errno);
  return rc;
}

void ReplaceAbandon(ReplaceFile* r) {
  if (r->file.fd >= 0)
    BlockClose(&r->file);
  if (r->temp.empty())
    return;
  unlinkat(r->dir_fd, r->temp.c_str(), 0);
  ForgetOnExit(r->dir_fd, r->temp);
  r->temp.clear();
}
