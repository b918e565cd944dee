// Unnamed and hidden temporary files, and how a complete one gets its name.
//
// An unnamed file needs no name, so nothing is left behind by any way out,
// not even by a killed process, and giving it its name is one system call.
// Where the file system has no unnamed files, or cannot link one, a hidden
// named file serves instead, for the rest of the run: its name begins with
// "." and is no 8.3 name, so no wildcard search ever finds it.
#include "platform/files/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/files/process.h"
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

// The process id in a name that OpenNamedTemp or a replacement gives:
// ".dovrake-", decimal digits, "-", an optional "r", digits, ".tmp".
bool TempFilePid(std::string_view name, uint32_t* pid) {
  static constexpr std::string_view kStart = ".dovrake-";
  static constexpr std::string_view kEnd = ".tmp";
  if (name.size() <= kStart.size() + kEnd.size() ||
      name.substr(0, kStart.size()) != kStart ||
      name.substr(name.size() - kEnd.size()) != kEnd)
    return false;
  name = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  auto digits = [](std::string_view s, uint64_t* value) {
    *value = 0;
    if (s.empty() || s.size() > 10)
      return false;
    for (const char c : s) {
      if (c < '0' || c > '9')
        return false;
      *value = *value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
  };
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos)
    return false;
  std::string_view counter = name.substr(dash + 1);
  if (!counter.empty() && counter[0] == 'r')
    counter.remove_prefix(1);
  uint64_t value = 0;
  uint64_t ignored = 0;
  if (!digits(name.substr(0, dash), &value) || !digits(counter, &ignored) || value == 0 ||
      value > 0x7FFFFFFF)
    return false;
  *pid = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

void RemoveDeadTempFilesNamed(int dir_fd, const std::vector<std::string>& names,
                              std::vector<std::string>* removed) {
  removed->clear();
  const uint32_t own = CurrentProcessId();
  // A file whose process runs (a second run at work) stays; so does one that
  // is no regular file, which no run of ours made.
  for (const std::string& name : names) {
    uint32_t pid = 0;
    if (name.empty() || name[0] != '.' || !TempFilePid(name, &pid) || pid == own)
      continue;
    struct stat st;
    if (ProcessIsRunning(pid) ||
        fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    if (unlinkat(dir_fd, name.c_str(), 0) == 0)
      removed->push_back(name);
  }
}

void RemoveDeadTempFiles(int dir_fd, std::vector<std::string>* removed) {
  // The names first, judged once the read is closed: removing entries while
  // a read of the directory is open may skip others.
  removed->clear();
  DIR* d = OpenDirEntries(dir_fd, std::string());
  if (d == nullptr)
    return;
  std::vector<std::string> left;
  while (const struct dirent* e = readdir(d)) {
    uint32_t pid = 0;
    if (e->d_name[0] == '.' && TempFilePid(e->d_name, &pid))
      left.emplace_back(e->d_name);
  }
  closedir(d);
  RemoveDeadTempFilesNamed(dir_fd, left, removed);
}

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
    if (!RemoveOnExit(AT_FDCWD, host))
      return kAccessDenied;
    DirChange change =
        known != nullptr && attempt == 0 ? *known : BeginDirChange(host_dir);
    int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      int err = errno;
      ForgetOnExit(AT_FDCWD, host);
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

int CommitTempAt(TempFile* nf, int dir_fd, const std::string& host_dir,
                 const char* name) {
  // 1. An unnamed file: linked, unless the file system cannot link it.
  if (nf->host_temp[0] == '\0') {
    const int err = LinkUnnamed(nf->file.fd, dir_fd, name);
    if (err == EEXIST)
      return kFileExists;
    if (err == 0)
      return kDosOk;
    if (!IsLinkFailureToRetryByRename(err))
      return DosErrorFromErrno(err);
    const int rc = ToNamedTemp(nf, host_dir);
    if (rc != kDosOk)
      return rc;
  }
  // 2. A named one: linked, or renamed where the file system has no hard
  //    links; neither replaces an entry.
  const std::string temp = nf->host_temp;
  bool renamed = false;
  if (linkat(AT_FDCWD, temp.c_str(), dir_fd, name, 0) != 0) {
    const int err = errno;
    if (err == EEXIST)
      return kFileExists;
    if (!IsLinkFailureToRetryByRename(err))
      return DosErrorFromErrno(err);
    if (renameat2(AT_FDCWD, temp.c_str(), dir_fd, name, RENAME_NOREPLACE) != 0)
      return errno == EEXIST ? kFileExists : DosErrorFromErrno(errno);
    renamed = true;
  }
  // 3. The temporary name goes.
  const std::size_t slash = temp.rfind('/');
  const std::string temp_dir = slash == 0 ? std::string("/") : temp.substr(0, slash);
  DirChange change = BeginDirChange(temp_dir);
  if (!renamed)
    unlink(temp.c_str());
  NoteNameRemoved(change, temp.substr(slash + 1));
  ForgetOnExit(AT_FDCWD, temp);
  nf->host_temp[0] = '\0';
  return kDosOk;
}

TempFileModes& RunTempFileModes() {
  return g_modes;
}
