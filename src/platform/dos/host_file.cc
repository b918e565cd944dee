// Host paths and DOS paths of one file, both ways.
#include "platform/dos/host_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/host_path.h"
#include "platform/dos/name_listing.h"

namespace {

// The path with its directory resolved as the kernel resolves it when it
// opens the file (links and ".." in the order written); the file's own name
// stays, so a link to a file elsewhere is still named where it lies. ""
// when the directory cannot be resolved.
std::string KernelPath(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos)
    return std::string();
  const std::string dir = slash == 0 ? std::string("/") : host.substr(0, slash);
  char real[PATH_MAX];
  if (realpath(dir.c_str(), real) == nullptr)
    return std::string();
  std::string out = real;
  if (out != "/")
    out += '/';
  return out + host.substr(slash + 1);
}

bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

HostFile DosPathOfHostFile(const Text& path, Text* dos) {
  if (path.empty() || path.At(1) != '/')
    return HostFile::kNotHostFile;
  const std::string host(path.view());
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return HostFile::kNotHostFile;

  // 1. The path as written, without "." and "..", when a drive holds it and
  // it names the very file the kernel opens (no link on the way leads
  // elsewhere); it keeps the spelling of a drive reached through a link.
  std::string found;
  const std::string tidy = NormalizeHost(host);
  struct stat tidy_st;
  if (lstat(tidy.c_str(), &tidy_st) == 0) {
    struct stat host_st;
    if (lstat(host.c_str(), &host_st) == 0 && SameEntry(tidy_st, host_st) &&
        HostToDos(tidy, &found)) {
      *dos = Text(UpperName(found));
      return HostFile::kDosPath;
    }
  }
  // 2. Else the file where the kernel finds it.
  const std::string real = KernelPath(host);
  if (real.empty() || !HostToDos(real, &found))
    return HostFile::kOnNoDrive;
  *dos = Text(UpperName(found));
  return HostFile::kDosPath;
}

bool HostPathOfDosPath(const Text& dos, std::string* host) {
  if (dos.size() > kDosPathMax) {
    // The walk would cut it and so name another file.
    host->assign(dos.view());
    return true;
  }
  HostPath hp;
  if (ResolveDosPath(dos, Resolve::kExisting, &hp) == kDosOk) {
    *host = hp.Full();
    return true;
  }
  // Where the path starts: its drive, and the root after a separator.
  const std::string_view v = dos.view();
  const std::size_t drive_len = v.size() >= 2 && v[1] == ':' ? 2 : 0;
  const std::size_t body =
      drive_len + (v.size() > drive_len && IsSeparator(v[drive_len]));
  // The longest leading part that names an existing directory, spelled as
  // on disk; the rest as written.
  std::size_t cut = v.size();
  bool found = false;
  while (!found && cut > body) {
    --cut;
    while (cut > body && !IsSeparator(v[cut]))
      --cut;
    if (cut <= body)
      break;
    found = ResolveDosPath(Text(v.substr(0, cut)), Resolve::kDirectory, &hp) == kDosOk &&
            hp.name.empty();
  }
  if (!found) {
    // Not even the first directory: the rest counts from where it starts,
    // which a missing drive does not have.
    if (ResolveDosPath(Text(v.substr(0, body)), Resolve::kDirectory, &hp) != kDosOk)
      return false;
  }
  std::string rest(v.substr(found ? cut + 1 : body));
  for (char& c : rest) {
    if (c == '\\')
      c = '/';
  }
  *host = hp.dir;
  if (host->empty() || host->back() != '/')
    *host += '/';
  *host += rest;
  return true;
}

std::string HostAbsolute(const Text& path) {
  std::string joined(path.view());
  if (joined.empty() || joined[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
      return joined;
    joined = std::string(cwd) + (cwd[1] == '\0' ? "" : "/") + joined;
  }
  const std::string real = KernelPath(joined);
  return real.empty() ? joined : real;
}

bool HostDirDosPath(const Text& dir, Text* dos) {
  const std::string host(dir.view());
  std::string found;
  if (!HostToDos(NormalizeHost(host), &found)) {
    char real[PATH_MAX];
    if (realpath(host.c_str(), real) == nullptr || !HostToDos(real, &found))
      return false;
  }
  *dos = Text(UpperName(found));
  return true;
}

namespace {

std::string Real(const std::string& host) {
  char real[PATH_MAX];
  return realpath(host.c_str(), real) != nullptr ? std::string(real) : std::string();
}

}  // namespace

std::string RealPathOfDos(const Text& dos) {
  HostPath hp;
  if (ResolveExistingName(dos, &hp) != kDosOk)
    return std::string();
  return Real(hp.Full());
}

std::string RealPathOfHost(const Text& host) {
  return Real(std::string(host.view()));
}

bool HostRegularFileExists(const Text& path) {
  struct stat st;
  return stat(std::string(path.view()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

char FreeDriveLetter() {
  for (int i = 'D' - 'A'; i < 26; ++i) {
    if (!GetDrive(i).exists)
      return static_cast<char>('A' + i);
  }
  return '\0';
}
