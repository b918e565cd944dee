// Files of 1-byte records on the host, with the DOS read-only attribute
// enforced from the mode bits.
#include "platform/files/block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_path.h"
#include "platform/dos/write_all.h"
#include "platform/run/current_dir.h"
#include "platform/run/exit_cleanup.h"

namespace {

constexpr int kOpenFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

bool ReadOnlyMode(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

// Back to blocking reads and writes once the kind of file is known. A
// regular file never blocks, so it is left as it is.
void Blocking(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode))
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

// Keeps fd as the open file when it is one this layer lets be opened for
// reading and writing: a regular file that is not read-only, or (unless
// regular_only) a character device such as NUL. With regular_only the file
// must have no second name either: a hard link planted beside it would make
// a change through this name a change of a file elsewhere. Anything else is
// closed, and the refusal noted for path.
int AdoptOpened(int fd, bool regular_only, const Text& path, BlockFile* f) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return NotePathFailure("open", path, kAccessDenied, err);
  }
  const bool ok = (S_ISREG(st.st_mode) || (!regular_only && S_ISCHR(st.st_mode))) &&
                  !(S_ISREG(st.st_mode) && ReadOnlyMode(st)) &&
                  !(regular_only && st.st_nlink > 1);
  if (!ok) {
    close(fd);
    return NotePathFailure("open", path, kAccessDenied, 0);
  }
  Blocking(fd, st);
  f->fd = fd;
  return kDosOk;
}

// The walk of a DOS path for the file service op, its failure noted. The
// walk leaves errno as its host calls left it, and may refuse without a
// failed call, so errno is cleared before it; the errno it leaves stands for
// the refusals that follow it.
int WalkFor(const char* op, const Text& path, Resolve how, HostPath* hp) {
  errno = 0;
  const int rc = ResolveDosPath(path, how, hp);
  EndRunIfCwdOnNoDrive(*hp);
  return rc == kDosOk ? kDosOk : NotePathFailure(op, path, rc, errno);
}

// Opens an existing entry for reading and writing. A read-only file is
// refused here, since root could open it; so is anything but a regular file
// (or a character device, for NUL), and with no_links a link at the last
// component. A failure is noted where it happens.
int OpenExisting(const Text& path, bool regular_only, BlockFile* f) {
  f->fd = -1;
  HostPath hp;
  int rc = WalkFor("open", path, Resolve::kExisting, &hp);
  if (rc != kDosOk)
    return rc;
  if (hp.device == Device::kCon)
    return NotePathFailure("open", path, kAccessDenied, errno);
  std::string host = hp.device == Device::kNul ? std::string("/dev/null") : hp.Full();
  if (hp.device == Device::kNone && !hp.exists)
    return NotePathFailure("open", path, kFileNotFound, errno);
  if (regular_only && hp.device != Device::kNone)
    return NotePathFailure("open", path, kAccessDenied, errno);
  int fd = open(host.c_str(), kOpenFlags | (regular_only ? O_NOFOLLOW : 0));
  if (fd < 0)
    return NotePathFailure(
        "open", path, errno == ELOOP ? kAccessDenied : DosErrorFromErrno(errno), errno);
  return AdoptOpened(fd, regular_only, path, f);
}

}  // namespace

int BlockOpen(const Text& path, BlockFile* f) {
  return OpenExisting(path, false, f);
}

int BlockOpenRegular(const Text& path, BlockFile* f) {
  return OpenExisting(path, true, f);
}

namespace {

// The file that search has just delivered, opened by its host name where the
// lookup could pick no other; -1 with *must_look when the lookup decides.
int OpenFoundDirect(const DirSearch& search, const Text& path, bool* must_look) {
  // Where the name has case variants, is a device, or the path would be cut,
  // the lookup decides which file the path names.
  FoundEntry found;
  const bool known = DirSearchFound(search, &found);
  const std::string_view host = found.host_name;
  const std::string_view upper = found.upper;
  std::string_view p = path.view();
  const bool direct = known && p.size() <= kDosPathMax && p.size() > upper.size() &&
                      p[p.size() - upper.size() - 1] == '\\' &&
                      p.substr(p.size() - upper.size()) == upper && upper != "CON" &&
                      upper != "NUL";
  *must_look = !direct;
  if (!direct)
    return -1;
  // The host path put together in place: this is the open of every stored
  // message that a run reads.
  const std::string_view dir = found.host_dir;
  char full[PATH_MAX];
  const bool slash = dir.empty() || dir.back() != '/';
  if (dir.size() + 1 + host.size() >= sizeof full)
    return open(JoinHost(std::string(dir), host).c_str(), kOpenFlags);
  std::memcpy(full, dir.data(), dir.size());
  std::size_t n = dir.size();
  if (slash)
    full[n++] = '/';
  std::memcpy(full + n, host.data(), host.size());
  full[n + host.size()] = '\0';
  return open(full, kOpenFlags);
}

// BlockOpenFound, with the look at what was opened when checked.
int OpenFound(const DirSearch& search, const Text& path, bool checked, BlockFile* f) {
  f->fd = -1;
  bool must_look = false;
  int fd = OpenFoundDirect(search, path, &must_look);
  if (must_look)
    return BlockOpen(path, f);
  if (fd < 0)
    return NotePathFailure("open", path, DosErrorFromErrno(errno), errno);
  if (checked)
    return AdoptOpened(fd, false, path, f);
  f->fd = fd;
  return kDosOk;
}

}  // namespace

int BlockOpenFound(const DirSearch& search, const Text& path, BlockFile* f) {
  return OpenFound(search, path, true, f);
}

int BlockOpenFoundUnchecked(const DirSearch& search, const Text& path, BlockFile* f) {
  return OpenFound(search, path, false, f);
}

int BlockCheckOpened(BlockFile* f) {
  if (f->fd < 0)
    return NoteFileFailure("open", f->fd, kFileNotOpen, 0);
  struct stat st;
  if (fstat(f->fd, &st) != 0)
    return NoteFileFailure("open", f->fd, kAccessDenied, errno);
  if (!(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) ||
      (S_ISREG(st.st_mode) && ReadOnlyMode(st)))
    return NoteFileFailure("open", f->fd, kAccessDenied, 0);
  return kDosOk;
}

int BlockOpenIn(int dir_fd, const char* host_name, bool checked, const Text& path,
                BlockFile* f) {
  f->fd = -1;
  const int fd = openat(dir_fd, host_name, kOpenFlags);
  if (fd < 0)
    return NotePathFailure("open", path, DosErrorFromErrno(errno), errno);
  if (checked)
    return AdoptOpened(fd, false, path, f);
  f->fd = fd;
  return kDosOk;
}

namespace {

// BlockCreate; with keep_shared, an existing file with a second name is
// left as it is (*kept set, no file open). A failure is noted where it
// happens; the errno of the path walk stands for the refusals that follow
// it.
int Create(const Text& path, BlockFile* f, bool keep_shared, bool* kept) {
  f->fd = -1;
  *kept = false;
  HostPath hp;
  int rc = WalkFor("create", path, Resolve::kCreate, &hp);
  if (rc != kDosOk)
    return rc;
  if (hp.device == Device::kCon)
    return NotePathFailure("create", path, kAccessDenied, errno);
  if (hp.device == Device::kNul) {
    int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0)
      return NotePathFailure("create", path, DosErrorFromErrno(errno), errno);
    f->fd = fd;
    return kDosOk;
  }
  if (hp.name.empty())  // the path names a directory
    return NotePathFailure("create", path, kAccessDenied, errno);
  std::string host = hp.Full();

  // A new name first, so that we know the file is ours; else the existing
  // regular file, never through a link, and only when it is not read-only.
  DirChange change = BeginDirChange(hp);
  int fd = open(host.c_str(), kOpenFlags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd >= 0) {
    NoteNameAdded(change, hp.name);
    // A new name is a regular file.
    f->fd = fd;
    return kDosOk;
  }
  if (errno != EEXIST)
    return NotePathFailure("create", path, DosErrorFromErrno(errno), errno);
  fd = open(host.c_str(), kOpenFlags | O_NOFOLLOW);
  if (fd < 0)
    return NotePathFailure(
        "create", path, errno == ELOOP ? kAccessDenied : DosErrorFromErrno(errno), errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ReadOnlyMode(st)) {
    const int err = errno;  // EEXIST from the first open, unless fstat failed
    close(fd);
    return NotePathFailure("create", path, kAccessDenied, err);
  }
  if (keep_shared && st.st_nlink > 1) {
    close(fd);
    *kept = true;
    return kDosOk;
  }
  if (ftruncate(fd, 0) != 0) {
    int err = errno;
    close(fd);
    return NotePathFailure("create", path, DosErrorFromErrno(err), err);
  }
  f->fd = fd;
  return kDosOk;
}

}  // namespace

int BlockCreate(const Text& path, BlockFile* f) {
  bool kept = false;
  return Create(path, f, false, &kept);
}

int BlockCreateUnshared(const Text& path, BlockFile* f, bool* kept) {
  return Create(path, f, true, kept);
}

bool BlockNameIsLink(const Text& path) {
  HostPath hp;
  if (ResolveDosPath(path, Resolve::kCreate, &hp) != kDosOk || hp.name.empty() ||
      hp.device != Device::kNone)
    return false;
  struct stat st;
  return lstat(hp.Full().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int BlockRead(BlockFile* f, void* buf, std::size_t count, std::size_t* got) {
  *got = 0;
  if (f->fd < 0)
    return NoteFileFailure("read", f->fd, kFileNotOpen, 0);
  unsigned char* p = static_cast<unsigned char*>(buf);
  while (*got < count) {
    ssize_t n = read(f->fd, p + *got, count - *got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)  // an I/O error, or the file ends early
      return NoteFileFailure("read", f->fd, kDiskReadError, n < 0 ? errno : 0);
    *got += static_cast<std::size_t>(n);
  }
  return kDosOk;
}

int BlockWrite(BlockFile* f, const void* buf, std::size_t count) {
  if (f->fd < 0)
    return NoteFileFailure("write", f->fd, kFileNotOpen, 0);
  // A full disk, a file size limit (SIGXFSZ is ignored) or an I/O error.
  // A write that takes no byte leaves errno as it was: zeroed first, it
  // tells a short count from a host error.
  errno = 0;
  if (WriteAll(f->fd, buf, count) != 0)
    return NoteFileFailure("write", f->fd, kDiskWriteError, errno);
  return kDosOk;
}

int BlockSize(BlockFile* f, int32_t* size) {
  *size = 0;
  if (f->fd < 0)
    return NoteFileFailure("size", f->fd, kFileNotOpen, 0);
  struct stat st;
  if (fstat(f->fd, &st) != 0)
    return NoteFileFailure("size", f->fd, kAccessDenied, errno);
  *size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  return kDosOk;
}

int BlockTruncate(BlockFile* f) {
  if (f->fd < 0)
    return NoteFileFailure("truncate", f->fd, kFileNotOpen, 0);
  if (ftruncate(f->fd, 0) != 0 || lseek(f->fd, 0, SEEK_SET) != 0)
    return NoteFileFailure("truncate", f->fd, kAccessDenied, errno);
  return kDosOk;
}

int BlockClose(BlockFile* f) {
  // The descriptor is gone once closed, and with it what it named: asking
  // the host first would cost a call on every close for a failure seen on
  // network disks only.
  if (f->fd < 0)
    return NoteFileFailure("close", -1, kFileNotOpen, 0);
  int rc = close(f->fd);
  int err = errno;
  f->fd = -1;
  // Data the host could not write after all (a full disk over NFS).
  if (rc != 0 && (err == EIO || err == ENOSPC || err == EDQUOT))
    return NoteFileFailure("close", -1, kDiskWriteError, err);
  return kDosOk;
}

int EraseFile(const Text& path) {
  HostPath hp;
  int rc = WalkFor("erase", path, Resolve::kExisting, &hp);
  if (rc != kDosOk)
    return rc;
  if (hp.device != Device::kNone)
    return NotePathFailure("erase", path, kAccessDenied, errno);
  if (!hp.exists)
    return NotePathFailure("erase", path, kFileNotFound, errno);
  std::string host = hp.Full();
  struct stat st = hp.entry_stat;
  if (!hp.entry_stat_known && lstat(host.c_str(), &st) != 0)
    return NotePathFailure("erase", path, DosErrorFromErrno(errno), errno);
  // A link goes, whatever it points to; a directory or a read-only file
  // stays.
  if (!S_ISLNK(st.st_mode) && (S_ISDIR(st.st_mode) || ReadOnlyMode(st)))
    return NotePathFailure("erase", path, kAccessDenied, errno);
  DirChange change = BeginDirChange(hp);
  if (unlink(host.c_str()) != 0)
    return NotePathFailure("erase", path, DosErrorFromErrno(errno), errno);
  NoteNameRemoved(change, hp.name);
  // Whoever makes this name next must not lose it when this run ends.
  ForgetOnExit(AT_FDCWD, host);
  return kDosOk;
}
