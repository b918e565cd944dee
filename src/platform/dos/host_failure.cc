// Noting the failed host call, and its line on standard error.
#include "platform/dos/host_failure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_path.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// What the entry is, where the layer refuses it whatever the host allows;
// empty when it is none of those.
std::string RefusalReason(const std::string& host) {
  struct stat st;
  if (host.empty() || lstat(host.c_str(), &st) != 0)
    return std::string();
  if (S_ISLNK(st.st_mode))
    return "a symbolic link";
  if (S_ISDIR(st.st_mode))
    return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
    return "not an ordinary file";
  if ((st.st_mode & S_IWUSR) == 0)
    return "read-only (the owner has no write permission)";
  return std::string();
}

// An errno that tells only that the call came upon an entry the layer does
// not take: a name already taken, a link where none is followed (O_NOFOLLOW
// gives ELOOP, or EMLINK on some hosts), a directory or a device.
bool CameUponEntry(int err) {
  return err == EEXIST || err == ELOOP || err == EMLINK || err == EISDIR || err == ENXIO;
}

std::string ReasonFor(int code, int saved_errno, const std::string& host) {
  // The layer's own refusal is named only where the layer refused: nothing
  // on the host failed, or the call failed only because it came upon the
  // entry that the layer refuses. Where the host refused (EACCES, EROFS,
  // ...) its own reason is the one that tells the sysop what to mend.
  if (code == kAccessDenied && (saved_errno == 0 || CameUponEntry(saved_errno))) {
    std::string refusal = RefusalReason(host);
    if (!refusal.empty())
      return refusal;
  }
  const bool short_count = code == kDiskReadError || code == kDiskWriteError;
  if (saved_errno != 0 && (short_count || DosErrorFromErrno(saved_errno) == code))
    return std::strerror(saved_errno);
  switch (code) {
    case kFileNotFound:
      return std::strerror(ENOENT);
    case kPathNotFound:
      return "a directory on the way does not exist";
    case kAccessDenied:
      return std::strerror(EACCES);
    case kDiskReadError:
      return "fewer bytes read than asked (the file ends early)";
    case kDiskWriteError:
      return "fewer bytes written than asked";
    case kFileNotOpen:
      return "file not open";
    default:
      return "DOS error " + std::to_string(code);
  }
}

bool Noted(int code) {
  return code != kDosOk && code != kFileExists;
}

// The notes themselves, kept out of line: every successful read, write and
// open passes through the two functions below, and so costs no more than the
// test of its code.
[[gnu::noinline]] void NotePath(std::string_view op, const Text& dos_path, int code,
                                int saved_errno) {
  HostFailure f;
  f.code = code;
  f.op.assign(op);
  f.dos_path.assign(dos_path.view());
  f.host_path = HostPathForReport(dos_path);
  f.reason = ReasonFor(code, saved_errno, f.host_path);
  NoteHostFailure(f);
}

[[gnu::noinline]] void NoteFile(std::string_view op, int fd, int code, int saved_errno) {
  HostFailure f;
  f.code = code;
  f.op.assign(op);
  if (fd >= 0) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n > 0) {
      f.host_path.assign(target, static_cast<std::size_t>(n));
      // A new file that has no name yet, or only its hidden temporary one:
      // the directory is what the sysop knows.
      static constexpr std::string_view kDeleted = " (deleted)";
      std::size_t slash = f.host_path.rfind('/');
      bool gone = f.host_path.size() > kDeleted.size() &&
                  f.host_path.compare(f.host_path.size() - kDeleted.size(),
                                      kDeleted.size(), kDeleted) == 0;
      if (slash != std::string::npos &&
          (gone || f.host_path.compare(slash, 10, "/.dovrake-") == 0)) {
        f.host_path.resize(slash == 0 ? 1 : slash);
        f.op += " of a new file in";
      }
      if (!HostToDos(f.host_path, &f.dos_path))
        f.dos_path.clear();
    }
  }
  f.reason = ReasonFor(code, saved_errno, f.host_path);
  NoteHostFailure(f);
}

}  // namespace

std::string HostPathForReport(const Text& dos_path) {
  HostPath hp;
  if (ResolveDosPath(dos_path, Resolve::kExisting, &hp) == kDosOk) {
    if (hp.device == Device::kCon)
      return "/dev/stdin";
    if (hp.device == Device::kNul)
      return "/dev/null";
    return hp.Full();
  }
  // Back to the deepest directory that exists; the rest as written.
  std::string_view p = dos_path.view().substr(0, 79);
  std::string drive;
  if (p.size() >= 2 && p[1] == ':') {
    drive = std::string(p.substr(0, 2));
    p.remove_prefix(2);
  }
  const bool rooted = !p.empty() && IsSeparator(p[0]);
  std::vector<std::string> comps;
  std::size_t i = 0;
  while (i < p.size()) {
    std::size_t j = i;
    while (j < p.size() && !IsSeparator(p[j]))
      ++j;
    if (j > i)
      comps.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }
  for (std::size_t k = comps.size(); k-- > 0;) {
    std::string dir = drive + (rooted ? "\\" : "");
    for (std::size_t c = 0; c < k; ++c)
      dir += (c > 0 ? "\\" : "") + comps[c];
    if (dir.empty() || dir == drive)
      dir += '.';
    if (ResolveDosPath(Text(dir), Resolve::kDirectory, &hp) != kDosOk)
      continue;
    std::string host = hp.Full();
    for (std::size_t c = k; c < comps.size(); ++c)
      host = JoinHost(host, comps[c]);
    return host;
  }
  return std::string();
}

int NotePathFailure(std::string_view op, const Text& dos_path, int code,
                    int saved_errno) {
  if (Noted(code))
    NotePath(op, dos_path, code, saved_errno);
  return code;
}

int NoteFileFailure(std::string_view op, int fd, int code, int saved_errno) {
  if (Noted(code))
    NoteFile(op, fd, code, saved_errno);
  return code;
}
