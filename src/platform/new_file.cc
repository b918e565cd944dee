// New files that appear under their name only when complete: an unnamed
// (or hidden) temporary file, flushed, then linked under its name in one
// step that never replaces a file; and the directories a run fills with
// them.
#include "platform/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/dos_error.h"
#include "platform/exit_cleanup.h"
#include "platform/host_error.h"
#include "platform/host_failure.h"
#include "platform/host_path.h"

namespace {

// ENOTSUP and EOPNOTSUPP are one number on Linux, two on other hosts.
bool IsNotSupported(int err) {
#if EOPNOTSUPP != ENOTSUP
  if (err == EOPNOTSUPP)
    return true;
#endif
  return err == ENOTSUP;
}

bool IsLinkFailureToRetryByRename(int err) {
  return err == EPERM || IsNotSupported(err) || err == EMLINK || err == EXDEV;
}

// An unnamed file (O_TMPFILE) is the temporary file wherever the host allows
// one: it needs no name, so nothing is left behind by any way out, not even
// by a killed process, and giving it its name is one system call. Where the
// file system has no unnamed files, or cannot link one, a hidden named file
// is used as before, for the rest of the run.
bool g_unnamed_usable = true;

// How an unnamed file is linked: by its descriptor (AT_EMPTY_PATH, which the
// host may reserve to privileged processes) or through /proc/self/fd.
bool g_link_by_descriptor = true;

bool IsNoUnnamedFiles(int err) {
  return IsNotSupported(err) || err == EISDIR || err == EINVAL;
}

// What asking for an unnamed file in a directory came to.
enum class Unnamed { kOpened, kDirectoryGone, kNoneOnHost, kFailed };

// An unnamed file in the directory path, relative to dir_fd (AT_FDCWD for an
// absolute path): *fd on kOpened, else *err is the DOS error. A host that has
// no unnamed files is remembered, so the rest of the run asks no more.
Unnamed OpenUnnamed(int dir_fd, const char* path, int* fd, int* err) {
  *fd = openat(dir_fd, path, O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
  if (*fd >= 0)
    return Unnamed::kOpened;
  *err = DosErrorFromErrno(errno);
  if (errno == ENOENT || errno == ENOTDIR)
    return Unnamed::kDirectoryGone;
  if (!IsNoUnnamedFiles(errno))
    return Unnamed::kFailed;
  g_unnamed_usable = false;
  return Unnamed::kNoneOnHost;
}

// A hidden named temporary file in host_dir, registered for removal.
int OpenNamedTemp(const std::string& host_dir, const DirChange* known, NewFile* nf) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".dovrake-%ld-%u.tmp", static_cast<long>(getpid()),
                  counter++);
    std::string host = JoinHost(host_dir, name);
    if (host.size() >= sizeof nf->host_temp)
      return kPathNotFound;
    // Registered before it exists, so no way out can leave it behind.
    if (!RegisterTempFile(host))
      return kAccessDenied;
    DirChange change =
        known != nullptr && attempt == 0 ? *known : BeginDirChange(host_dir);
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      int err = errno;
      ForgetTempFile(host);
      if (err == EEXIST)
        continue;
      return DosErrorFromErrno(err);
    }
    NoteNameAdded(change, name);
    std::memcpy(nf->host_temp, host.c_str(), host.size() + 1);
    nf->file.fd = fd;
    return kDosOk;
  }
  return kAccessDenied;
}

// Gives the unnamed file fd the name name in dir_fd (or AT_FDCWD for an
// absolute name); 0 or the errno.
int LinkUnnamed(int fd, int dir_fd, const char* name) {
  if (g_link_by_descriptor) {
    if (linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0)
      return 0;
    if (errno != ENOENT && errno != EPERM)
      return errno;
  }
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc, dir_fd, name, AT_SYMLINK_FOLLOW) != 0)
    return errno;
  g_link_by_descriptor = false;
  return 0;
}

// Moves the bytes of an unnamed file that cannot be linked into a named
// temporary file beside it, flushed, and closes the unnamed one.
int ToNamedTemp(NewFile* nf, const std::string& host_dir) {
  g_unnamed_usable = false;
  int unnamed = nf->file.fd;
  nf->file.fd = -1;
  int rc = OpenNamedTemp(host_dir, nullptr, nf);
  if (rc == kDosOk) {
    char buf[8192];
    off_t at = 0;
    for (;;) {
      ssize_t n = pread(unnamed, buf, sizeof buf, at);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0) {
        rc = kDiskReadError;
        break;
      }
      if (n == 0)
        break;
      rc = BlockWrite(&nf->file, buf, static_cast<std::size_t>(n));
      if (rc != kDosOk)
        break;
      at += n;
    }
    if (rc == kDosOk && fsync(nf->file.fd) != 0)
      rc = kDiskWriteError;
  }
  close(unnamed);
  return rc;
}

}  // namespace

static int NewFileBeginOnHost(const Text& dir, NewFile* nf) {
  nf->file.fd = -1;
  nf->host_temp[0] = '\0';
  // The directory found for the last message serves for the next: the open
  // of the unnamed file shows that it is still there, and the name it gets
  // at the commit is looked up afresh.
  HostPath hp;
  bool remembered = false;
  int rc = ResolveDirectoryRemembered(dir, &hp, &remembered);
  if (rc != kDosOk)
    return kPathNotFound;
  while (g_unnamed_usable) {
    int err = kDosOk;
    Unnamed u = OpenUnnamed(AT_FDCWD, hp.dir.c_str(), &nf->file.fd, &err);
    if (u == Unnamed::kOpened)
      return kDosOk;
    if (u == Unnamed::kDirectoryGone && remembered) {
      ForgetDirectory();
      rc = ResolveDirectoryRemembered(dir, &hp, &remembered);
      if (rc != kDosOk)
        return kPathNotFound;
      continue;
    }
    if (u != Unnamed::kNoneOnHost)
      return err;
  }
  if (remembered) {
    // A named file is looked for by searches: the directory must be current.
    rc = ResolveDosPath(dir, Resolve::kDirectory, &hp);
    if (rc != kDosOk)
      return kPathNotFound;
  }
  DirChange change = BeginDirChange(hp);
  return OpenNamedTemp(hp.dir, &change, nf);
}

namespace {

// NewFileCommit; with erase_on_exit the name is registered for removal as
// soon as it is given.
int Commit(NewFile* nf, const Text& path, bool erase_on_exit) {
  if (nf->file.fd < 0)
    return kFileNotOpen;
  if (fsync(nf->file.fd) != 0)
    return kDiskWriteError;
  HostPath hp;
  int rc = ResolveNewName(path, &hp);
  if (rc != kDosOk)
    return rc;
  std::string final_host = hp.Full();

  // The link gives the complete file its name and fails rather than replace
  // an entry that another program made meanwhile.
  DirChange change = BeginDirChange(hp);
  if (nf->host_temp[0] == '\0') {
    int err = LinkUnnamed(nf->file.fd, AT_FDCWD, final_host.c_str());
    if (err == EEXIST)
      return kFileExists;
    if (err != 0 && !IsLinkFailureToRetryByRename(err))
      return DosErrorFromErrno(err);
    if (err == 0) {
      if (erase_on_exit)
        RegisterEraseOnExit(final_host);
      NoteNameAdded(change, hp.name);
      rc = BlockClose(&nf->file);
      return rc == kFileNotOpen ? kDosOk : rc;
    }
    rc = ToNamedTemp(nf, hp.dir);
    if (rc != kDosOk)
      return rc;
    change = BeginDirChange(hp.dir);
  }
  std::string temp = nf->host_temp;

  bool renamed = false;
  if (link(temp.c_str(), final_host.c_str()) != 0) {
    int err = errno;
    if (err == EEXIST)
      return kFileExists;
    if (!IsLinkFailureToRetryByRename(err))
      return DosErrorFromErrno(err);
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, final_host.c_str(),
                  RENAME_NOREPLACE) != 0) {
      return errno == EEXIST ? kFileExists : DosErrorFromErrno(errno);
    }
    renamed = true;
  }
  if (erase_on_exit)
    RegisterEraseOnExit(final_host);
  NoteNameAdded(change, hp.name);
  std::string temp_dir = temp.substr(0, temp.rfind('/'));
  if (temp_dir.empty())
    temp_dir.assign(1, '/');
  DirChange temp_change = BeginDirChange(temp_dir);
  if (!renamed)
    unlink(temp.c_str());
  NoteNameRemoved(temp_change, temp.substr(temp.rfind('/') + 1));
  ForgetTempFile(temp);
  nf->host_temp[0] = '\0';
  rc = BlockClose(&nf->file);
  return rc == kFileNotOpen ? kDosOk : rc;
}

}  // namespace

static int NewFileCommitOnHost(NewFile* nf, const Text& path) {
  return Commit(nf, path, false);
}

static int NewFileCommitErasedOnExitOnHost(NewFile* nf, const Text& path) {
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
  ForgetTempFile(temp);
  nf->host_temp[0] = '\0';
}

static int SyncDirectoryOnHost(const Text& dir) {
  HostPath hp;
  bool remembered = false;
  int rc = ResolveDirectoryRemembered(dir, &hp, &remembered);
  if (rc != kDosOk)
    return kPathNotFound;
  int fd = open(hp.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && remembered && (errno == ENOENT || errno == ENOTDIR)) {
    ForgetDirectory();
    if (ResolveDosPath(dir, Resolve::kDirectory, &hp) != kDosOk)
      return kPathNotFound;
    fd = open(hp.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0)
    return DosErrorFromErrno(errno);
  rc = fsync(fd) == 0 ? kDosOk : kDiskWriteError;
  close(fd);
  return rc;
}

static int NewFileDirOpenOnHost(const Text& dir, NewFileDir* d) {
  if (d->fd >= 0)
    close(d->fd);
  *d = NewFileDir();
  d->dos = dir;
  HostPath hp;
  int rc = ResolveDosPath(dir, Resolve::kDirectory, &hp);
  if (rc != kDosOk)
    return kPathNotFound;
  int fd = open(hp.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return DosErrorFromErrno(errno);
  d->host = hp.dir;
  d->fd = fd;
  d->lower_case = NewHostName("A") == "a";
  // The look at the directory has just shown whether the listing kept is
  // current; its names are copied, so that each question is one hash lookup.
  if (const NameListing* names = ListDirectory(hp.dir, &hp.dir_stat)) {
    d->taken.reserve(names->size() + 1024);
    for (const ListedName& n : *names)
      d->taken.insert(n.upper);
  }
  return kDosOk;
}

namespace {

// NewFileDirHas for a name already upper-cased.
bool TakenUpper(const NewFileDir& d, const std::string& upper) {
  return upper == "CON" || upper == "NUL" || d.taken.count(upper) > 0;
}

}  // namespace

bool NewFileDirHas(const NewFileDir& d, const Text& name) {
  return TakenUpper(d, UpperName(name.view()));
}

namespace {

// The path of name in d, for the steps that go by path.
Text PathIn(const NewFileDir& d, const Text& name) {
  Text path = d.dos;
  path.Append('\\');
  path.Append(name);
  return path;
}

// A name that the commit by descriptor can give as it stands: one component
// that a DOS path of at most 79 characters can hold, and no device.
bool PlainName(const NewFileDir& d, const Text& name) {
  std::string_view n = name.view();
  if (n.empty() || n == "." || n == ".." || d.dos.size() + 1 + n.size() > 79)
    return false;
  for (char c : n) {
    if (c == '\\' || c == '/' || c == '\0')
      return false;
  }
  return true;
}

// The commit of a named temporary file, or of a name that needs the walk:
// by path, with the name counted as taken when it is there afterwards.
int CommitByPath(NewFileDir* d, NewFile* nf, const Text& name) {
  int rc = NewFileCommit(nf, PathIn(*d, name));
  if (rc == kDosOk || rc == kFileExists)
    d->taken.insert(UpperName(name.view()));
  return rc;
}

}  // namespace

static int NewFileBeginInOnHost(NewFileDir* d, NewFile* nf) {
  nf->file.fd = -1;
  nf->host_temp[0] = '\0';
  if (d->fd < 0) {
    Text dos = d->dos;
    int rc = NewFileDirOpen(dos, d);
    if (rc != kDosOk)
      return rc;
  }
  if (!g_unnamed_usable)
    return NewFileBegin(d->dos, nf);
  for (int attempt = 0; attempt < 2; ++attempt) {
    int err = kDosOk;
    Unnamed u = OpenUnnamed(d->fd, ".", &nf->file.fd, &err);
    if (u == Unnamed::kOpened)
      return kDosOk;
    if (u == Unnamed::kFailed)
      return err;
    if (u == Unnamed::kNoneOnHost)
      break;
    // The directory held open is gone: find it again by its path.
    if (attempt > 0)
      return err;
    Text dos = d->dos;
    int rc = NewFileDirOpen(dos, d);
    if (rc != kDosOk)
      return rc;
  }
  return NewFileBegin(d->dos, nf);
}

static int NewFileCommitInOnHost(NewFileDir* d, NewFile* nf, const Text& name) {
  if (d->fd < 0)
    return kPathNotFound;
  if (nf->host_temp[0] != '\0' || !PlainName(*d, name))
    return CommitByPath(d, nf, name);
  if (nf->file.fd < 0)
    return kFileNotOpen;
  if (fsync(nf->file.fd) != 0)
    return kDiskWriteError;
  std::string upper = UpperName(name.view());
  if (TakenUpper(*d, upper))
    return kFileExists;
  std::string host_name(name.view());
  if (d->lower_case) {
    for (char& c : host_name)
      c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  int err = LinkUnnamed(nf->file.fd, d->fd, host_name.c_str());
  if (err == EEXIST) {
    // Made by another program since the names were read.
    d->taken.insert(upper);
    ForgetListing(d->host);
    return kFileExists;
  }
  if (err != 0 && IsLinkFailureToRetryByRename(err)) {
    // The file system cannot link an unnamed file: by a named one, by path.
    int rc = ToNamedTemp(nf, d->host);
    if (rc != kDosOk)
      return rc;
    return CommitByPath(d, nf, name);
  }
  if (err != 0)
    return DosErrorFromErrno(err);
  d->taken.insert(std::move(upper));
  // The listing that lookups by path use no longer tells what is there.
  ForgetListing(d->host);
  int rc = BlockClose(&nf->file);
  return rc == kFileNotOpen ? kDosOk : rc;
}

static int NewFileDirSyncOnHost(NewFileDir* d) {
  if (d->fd < 0)
    return kPathNotFound;
  return fsync(d->fd) == 0 ? kDosOk : kDiskWriteError;
}

// Every failure is noted for the run-time error report at once, while errno
// still holds the host's reason.
int NewFileBegin(const Text& dir, NewFile* nf) {
  errno = 0;
  int rc = NewFileBeginOnHost(dir, nf);
  return NotePathFailure("create a new file in", dir, rc, errno);
}

int NewFileCommit(NewFile* nf, const Text& path) {
  errno = 0;
  int rc = NewFileCommitOnHost(nf, path);
  return NotePathFailure("create", path, rc, errno);
}

int NewFileCommitErasedOnExit(NewFile* nf, const Text& path) {
  errno = 0;
  int rc = NewFileCommitErasedOnExitOnHost(nf, path);
  return NotePathFailure("create", path, rc, errno);
}

int SyncDirectory(const Text& dir) {
  errno = 0;
  int rc = SyncDirectoryOnHost(dir);
  return NotePathFailure("sync", dir, rc, errno);
}

int NewFileDirOpen(const Text& dir, NewFileDir* d) {
  errno = 0;
  int rc = NewFileDirOpenOnHost(dir, d);
  return NotePathFailure("open directory", dir, rc, errno);
}

int NewFileBeginIn(NewFileDir* d, NewFile* nf) {
  errno = 0;
  int rc = NewFileBeginInOnHost(d, nf);
  return NotePathFailure("create a new file in", d->dos, rc, errno);
}

int NewFileCommitIn(NewFileDir* d, NewFile* nf, const Text& name) {
  errno = 0;
  int rc = NewFileCommitInOnHost(d, nf, name);
  if (rc == kDosOk || rc == kFileExists)
    return rc;
  return NotePathFailure("create", PathIn(*d, name), rc, errno);
}

int NewFileDirSync(NewFileDir* d) {
  errno = 0;
  int rc = NewFileDirSyncOnHost(d);
  return NotePathFailure("sync", d->dos, rc, errno);
}
