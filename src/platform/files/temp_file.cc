// Unnamed and hidden temporary files, and how a complete one gets its name.
//
// An unnamed file needs no name, so nothing is left behind by any way out,
// not even by a killed process, and giving it its name is one system call.
// Where the file system has no unnamed files, or cannot link one, a hidden
// named file serves instead, for the rest of the run: its name begins with
// "." and is no 8.3 name, so no wildcard search ever finds it.
#include "platform/files/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/run/exit_cleanup.h"

namespace {

TempFileModes g_modes;

// ENOTSUP and EOPNOTSUPP are one number on Linux, two on other hosts.
bool IsNotSupported(int err) {
#if EOPNOTSUPP != ENOTSUP
  if (err == EOPNOTSUPP)
    return true;
#endif
  return err == ENOTSUP;
}

bool IsNoUnnamedFiles(int err) {
  return IsNotSupported(err) || err == EISDIR || err == EINVAL;
}

}  // namespace

bool UnnamedFilesUsable() {
  return g_modes.unnamed_usable;
}

bool IsLinkFailureToRetryByRename(int err) {
  return err == EPERM || IsNotSupported(err) || err == EMLINK || err == EXDEV;
}

Unnamed OpenUnnamed(int dir_fd, const char* path, int* fd, int* err) {
  *fd = openat(dir_fd, path, O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
  if (*fd >= 0)
    return Unnamed::kOpened;
  *err = DosErrorFromErrno(errno);
  if (errno == ENOENT || errno == ENOTDIR)
    return Unnamed::kDirectoryGone;
  if (!IsNoUnnamedFiles(errno))
    return Unnamed::kFailed;
  // The rest of the run asks no more.
  g_modes.unnamed_usable = false;
  return Unnamed::kNoneOnHost;
}

int OpenNamedTemp(const std::string& host_dir, const DirChange* known, TempFile* nf) {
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

int LinkUnnamed(int fd, int dir_fd, const char* name) {
  if (g_modes.link_by_descriptor) {
    if (linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0)
      return 0;
    if (errno != ENOENT && errno != EPERM)
      return errno;
  }
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc, dir_fd, name, AT_SYMLINK_FOLLOW) != 0)
    return errno;
  g_modes.link_by_descriptor = false;
  return 0;
}

int ToNamedTemp(TempFile* nf, const std::string& host_dir) {
  g_modes.unnamed_usable = false;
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

TempFileModes& RunTempFileModes() {
  return g_modes;
}
