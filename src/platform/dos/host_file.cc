// The DOS path of a host file named by its host path.
#include "platform/dos/host_file.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/drive_table.h"
#include "platform/dos/name_listing.h"

namespace {

// The same path with the links of its directory resolved, for a drive root
// that is reached through a link; the file's own name stays, so a link to a
// file elsewhere is still named where it lies.
std::string WithRealDir(const std::string& tidy) {
  const std::size_t slash = tidy.rfind('/');
  const std::string dir = slash == 0 ? std::string("/") : tidy.substr(0, slash);
  char real[PATH_MAX];
  if (realpath(dir.c_str(), real) == nullptr)
    return std::string();
  std::string out = real;
  if (out != "/")
    out += '/';
  return out + tidy.substr(slash + 1);
}

}  // namespace

HostFile DosPathOfHostFile(const Text& path, Text* dos) {
  if (path.empty() || path.At(1) != '/')
    return HostFile::kNotHostFile;
  const std::string host(path.view());
  struct stat st;
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return HostFile::kNotHostFile;

  const std::string tidy = NormalizeHost(host);
  std::string found;
  if (!HostToDos(tidy, &found)) {
    const std::string real = WithRealDir(tidy);
    if (real.empty() || !HostToDos(real, &found))
      return HostFile::kOnNoDrive;
  }
  *dos = Text(UpperName(found));
  return HostFile::kDosPath;
}
