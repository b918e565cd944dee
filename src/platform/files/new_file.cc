// New files that appear under their name only when complete: a temporary
// file (temp_file.h), flushed, then given its name by CommitTempAt, in one
// step that never replaces a file.
#include "platform/files/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_path.h"
#include "platform/dos/remembered_dir.h"
#include "platform/files/case_twin.h"
#include "platform/files/temp_file.h"
#include "platform/run/current_dir.h"
#include "platform/run/exit_cleanup.h"

// A failure is noted where it happens, with the errno that the failed call
// left; it is zeroed before the first walk of the path, which leaves it as
// its host calls left it.
int NewFileBegin(const Text& dir, NewFile* nf) {
  static constexpr std::string_view kOp = "create a new file in";
  nf->file.fd = -1;
  nf->flushed = false;
  nf->host_temp[0] = '\0';
  // The directory found for the last message serves for the next: the open
  // of the unnamed file shows that it is still there, and the name it gets
  // at the commit is looked up afresh.
  HostPath hp;
  bool remembered = false;
  errno = 0;
  int rc = ResolveDirectoryRemembered(dir, &hp, &remembered);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk)
    return NotePathFailure(kOp, dir, kPathNotFound, errno);
  while (UnnamedFilesUsable()) {
    int err = kDosOk;
    Unnamed u = OpenUnnamed(AT_FDCWD, hp.dir.c_str(), &nf->file.fd, &err);
    if (u == Unnamed::kOpened)
      return kDosOk;
    if (u == Unnamed::kDirectoryGone && remembered) {
      ForgetDirectory();
      rc = ResolveDirectoryRemembered(dir, &hp, &remembered);
      EndRunIfCwdOnNoDrive(hp);
      if (rc != kDosOk)
        return NotePathFailure(kOp, dir, kPathNotFound, errno);
      continue;
    }
    if (u != Unnamed::kNoneOnHost)
      return NotePathFailure(kOp, dir, err, errno);
  }
  if (remembered) {
    // A named file is looked for by searches: the directory must be current.
    rc = ResolveDosPath(dir, Resolve::kDirectory, &hp);
    EndRunIfCwdOnNoDrive(hp);
    if (rc != kDosOk)
      return NotePathFailure(kOp, dir, kPathNotFound, errno);
  }
  DirChange change = BeginDirChange(hp);
  rc = OpenNamedTemp(hp.dir, &change, nf);
  return NotePathFailure(kOp, dir, rc, errno);
}

namespace {

// NewFileCommit; with erase_on_exit the name is registered for removal as
// soon as it is given. A failure is noted where it happens.
int Commit(NewFile* nf, const Text& path, bool erase_on_exit) {
  if (nf->file.fd < 0)
    return NotePathFailure("create", path, kFileNotOpen, 0);
  // A file the run owns for a while needs no flush (new_file.h).
  if (!nf->flushed && !erase_on_exit && fsync(nf->file.fd) != 0)
    return NotePathFailure("create", path, kDiskWriteError, errno);
  HostPath hp;
  errno = 0;  // the walk leaves errno as its host calls left it
  int rc = ResolveNewName(path, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk)
    return NotePathFailure("create", path, rc, errno);
  std::string final_host = hp.Full();
  // A name in another case that the listing has not seen yet counts too.
  if (CaseTwinExists(-1, hp.dir, hp.name))
    return kFileExists;

  // The complete file gets its name in one step that fails rather than
  // replace an entry that another program made meanwhile.
  DirChange change = BeginDirChange(hp);
  rc = CommitTempAt(nf, AT_FDCWD, hp.dir, final_host.c_str());
  if (rc != kDosOk)
    return NotePathFailure("create", path, rc, errno);
  if (erase_on_exit)
    RemoveOnExit(AT_FDCWD, final_host);
  NoteNameAdded(change, hp.name);
  rc = BlockClose(&nf->file);
  if (rc == kFileNotOpen)
    return kDosOk;
  return NotePathFailure("create", path, rc, errno);
}

}  // namespace

int NewFileCommit(NewFile* nf, const Text& path) {
  return Commit(nf, path, false);
}

int NewFileCommitErasedOnExit(NewFile* nf, const Text& path) {
  return Commit(nf, path, true);
}

void NewFileAbandon(NewFile* nf) {
  if (nf->file.fd >= 0)
    BlockClose(&nf->file);
  if (nf->host_temp[0] == '\0')
    return;
  std::string temp = nf->host_temp;
  std::string temp_dir = temp.substr(0, temp.rfind('/'));
  if (temp_dir.empty())
    temp_dir.assign(1, '/');
  DirChange change = BeginDirChange(temp_dir);
  if (unlink(temp.c_str()) == 0)
    NoteNameRemoved(change, temp.substr(temp.rfind('/') + 1));
  ForgetOnExit(AT_FDCWD, temp);
  nf->host_temp[0] = '\0';
}

void KeepOnExit(const Text& path) {
  HostPath hp;
  const int rc = ResolveDosPath(path, Resolve::kCreate, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk || hp.name.empty())
    return;
  ForgetOnExit(AT_FDCWD, hp.Full());
}

int SyncDirectory(const Text& dir) {
  HostPath hp;
  bool remembered = false;
  errno = 0;  // the walk leaves errno as its host calls left it
  int rc = ResolveDirectoryRemembered(dir, &hp, &remembered);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk)
    return NotePathFailure("sync", dir, kPathNotFound, errno);
  int fd = open(hp.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && remembered && (errno == ENOENT || errno == ENOTDIR)) {
    ForgetDirectory();
    rc = ResolveDosPath(dir, Resolve::kDirectory, &hp);
    EndRunIfCwdOnNoDrive(hp);
    if (rc != kDosOk)
      return NotePathFailure("sync", dir, kPathNotFound, errno);
    fd = open(hp.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0)
    return NotePathFailure("sync", dir, DosErrorFromErrno(errno), errno);
  if (fsync(fd) != 0) {
    const int err = errno;
    close(fd);
    return NotePathFailure("sync", dir, kDiskWriteError, err);
  }
  close(fd);
  return kDosOk;
}
