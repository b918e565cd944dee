// The drive table: each drive's root as its variable names it, and the
// drive and directory that hold the host working directory.
#include "platform/dos/drive_table.h"

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos/dos_error.h"
#include "platform/dos/failure_record.h"

namespace {

// Maps between host paths and drive letters through one process-wide table. SetUpDrives fills it,
// and the lookups read it, so a lookup made before that call finds no drive. Both directions rest
// on DriveOf, which picks the drive with the longest matching root and hands back the rest of the
// path, for CurrentDirParts to split into names and for HostToDos to turn into DOS form.
DriveTable g_table;

// Length of root when host lies on it, else 0 (no root is shorter than "/").
std::size_t RootMatch(const std::string& root, const std::string& host) {
  if (root.empty())
    return 0;
  if (root == "/")
    return !host.empty() && host[0] == '/' ? 1 : 0;
  // A match must end at a component boundary: root "/srv/fido" (9 characters) holds
  // "/srv/fido/out" but not "/srv/fidonet", whose character at index 9 is 'n'.
  if (host.compare(0, root.size(), root) != 0)
    return 0;
  if (host.size() != root.size() && host[root.size()] != '/')
    return 0;
  return root.size();
}

// The drive (0..25) whose root holds host, and the rest of the path after
// that root ("" or "/A/B"). -1 when none does.
int DriveOf(const std::string& host, std::string* rest) {
  int best = -1;
  std::size_t best_len = 0;
  for (int i = 0; i < 26; ++i) {
    const Drive& d = GetDrive(i);
    if (!d.exists)
      continue;
    for (const std::string* r : {&d.real_root, &d.root}) {
      std::size_t len = RootMatch(*r, host);
      // Strictly longer, so of two drives with the same root the lower letter wins. With C: at "/"
      // and D: at "/srv/fido", "/srv/fido/out" scores 1 and then 9, giving D: and the rest "/out".
      if (len > best_len) {
        best = i;
        best_len = len;
      }
    }
  }
  // Root "/" is itself the leading slash of the rest, so nothing is cut off for it.
  if (best >= 0)
    *rest = best_len == 1 ? host.substr(0) : host.substr(best_len);
  if (best >= 0 && *rest == "/")
    rest->clear();
  return best;
}

std::vector<std::string> SplitHost(const std::string& rest) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t j = rest.find('/', i);
    if (j == std::string::npos)
      j = rest.size();
    if (j > i)
      parts.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

}  // namespace

std::string NormalizeHost(const std::string& path) {
  std::string in = path;
  if (in.empty() || in[0] != '/') {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr)
      return std::string();
    in = std::string(buf) + "/" + in;
  }
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t j = in.find('/', i);
    if (j == std::string::npos)
      j = in.size();
    std::string part = in.substr(i, j - i);
    // Purely textual: links are not consulted, and ".." at the top is dropped, so "/../a" gives
    // "/a".
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts)
    out += "/" + p;
  return out.empty() ? std::string("/") : out;
}

void SetUpDrives(const DosSetup& setup) {
  for (int i = 0; i < 26; ++i) {
    std::string_view v = setup.drive_roots[i];
    if (v.empty() && i == 'C' - 'A')
      v = std::string_view("/", 1);
    Drive& d = g_table.drives[i];
    d = Drive();
    d.exists = !v.empty();
    if (d.exists) {
      d.root = NormalizeHost(std::string(v));
      char real[PATH_MAX];
      // A root that cannot be resolved, such as a missing directory, stands in for its own
      // resolved form, so the drive still exists.
      d.real_root = realpath(d.root.c_str(), real) ? std::string(real) : d.root;
    }
  }
  g_table.lower_case_names = setup.lower_case_names;
}

const Drive& GetDrive(int index) {
  return g_table.drives[index];
}

bool LowerCaseNames() {
  return g_table.lower_case_names;
}

int CurrentDirParts(int* drive, std::vector<std::string>* parts) {
  char buf[PATH_MAX];
  std::string rest;
  parts->clear();
  if (*drive >= 0) {
    // A drive other than the current one, or an unreadable working directory, leaves *parts empty
    // and still counts as success.
    if (getcwd(buf, sizeof buf) != nullptr && DriveOf(buf, &rest) == *drive)
      *parts = SplitHost(rest);
    return kDosOk;
  }
  if (getcwd(buf, sizeof buf) == nullptr)
    return NoteCwdOnNoDrive("(unknown)");
  *drive = DriveOf(buf, &rest);
  if (*drive < 0)
    return NoteCwdOnNoDrive(buf);
  *parts = SplitHost(rest);
  return kDosOk;
}

bool HostToDos(const std::string& host, std::string* dos) {
  std::string rest;
  int drive = DriveOf(host, &rest);
  if (drive < 0)
    return false;
  dos->assign(1, static_cast<char>('A' + drive));
  *dos += ':';
  // A drive's root needs its backslash, since "C:" alone would mean the current directory there.
  if (rest.empty()) {
    *dos += '\\';
    return true;
  }
  for (char c : rest)
    *dos += c == '/' ? '\\' : c;
  return true;
}

int NoteCwdOnNoDrive(const std::string& cwd) {
  HostFailure f;
  f.code = kPathNotFound;
  f.op = "current directory";
  f.host_path = cwd;
  f.reason = "lies on no drive (no DOVRAKE_DRIVE_<letter> holds it)";
  NoteHostFailure(f);
  return kPathNotFound;
}

DriveTable& RunDriveTable() {
  return g_table;
}
