// The walk of a DOS path on the host: where it starts, the directories on
// the way, and what its last component names.
#include "platform/host_path.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/dos_error.h"
#include "platform/drive_table.h"

namespace {

char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Where a walk is: the drive's root, the host names below it, and what was
// last seen of the directory they name. The lookup of a component shows
// whether it is a directory (a link is judged by what it points to), and
// that look serves for the listing of dir too.
struct Walk {
  const Drive* drive = nullptr;
  std::vector<std::string> stack;
  std::string dir;
  bool dir_known = false;
  struct stat dir_st = {};
};

void SetDirFromStack(Walk* w) {
  w->dir = w->drive->root;
  for (const std::string& s : w->stack)
    w->dir = JoinHost(w->dir, s);
}

// 1. The drive (a letter and ":", or the current drive) and the directory
// the walk starts from: the root after a leading separator, else the
// drive's current directory. *p is left after the drive and the separator.
int StartWalk(std::string_view* p, Walk* w) {
  int drive = -1;
  if (p->size() >= 2 && (*p)[1] == ':') {
    char letter = UpperChar((*p)[0]);
    if (letter < 'A' || letter > 'Z')
      return kPathNotFound;
    drive = letter - 'A';
    p->remove_prefix(2);
  }
  const bool from_root = !p->empty() && IsSeparator((*p)[0]);
  // The current drive is needed (and a working directory on no drive ends
  // the run) even when the path starts at the root.
  if (drive < 0 || !from_root) {
    std::vector<std::string> cwd_parts = CurrentDirParts(&drive);
    if (!from_root)
      w->stack = std::move(cwd_parts);
  }
  w->drive = &GetDrive(drive);
  if (!w->drive->exists)
    return kPathNotFound;
  if (from_root)
    p->remove_prefix(1);
  SetDirFromStack(w);
  return kDosOk;
}

// 2. The components between separators; the last one is *last, left for
// after the walk.
std::vector<std::string_view> SplitComponents(std::string_view p,
                                              std::string_view* last) {
  std::vector<std::string_view> comps;
  std::size_t i = 0;
  while (true) {
    std::size_t j = i;
    while (j < p.size() && !IsSeparator(p[j]))
      ++j;
    comps.push_back(p.substr(i, j - i));
    if (j >= p.size())
      break;
    i = j + 1;
  }
  *last = comps.back();
  comps.pop_back();
  return comps;
}

// ".." never goes above the root.
void GoUp(Walk* w) {
  if (w->stack.empty())
    return;
  w->stack.pop_back();
  SetDirFromStack(w);
}

// Into the directory c of w->dir; false when there is none.
bool Enter(Walk* w, std::string_view c) {
  std::string host;
  struct stat st;
  if (c.empty() ||
      !LookupEntry(w->dir, c, &host, w->dir_known ? &w->dir_st : nullptr, &st))
    return false;
  std::string next = JoinHost(w->dir, host);
  if (S_ISLNK(st.st_mode) && stat(next.c_str(), &st) != 0)
    return false;
  if (!S_ISDIR(st.st_mode))
    return false;
  w->stack.push_back(host);
  w->dir = next;
  w->dir_st = st;
  w->dir_known = true;
  return true;
}

// 3. The directories on the way.
bool WalkDirectories(const std::vector<std::string_view>& comps, Walk* w) {
  for (std::string_view c : comps) {
    if (c == ".")
      continue;
    if (c == "..") {
      GoUp(w);
      w->dir_known = false;
      continue;
    }
    if (!Enter(w, c))
      return false;
  }
  return true;
}

Device DeviceNamed(std::string_view last) {
  std::string upper = UpperName(last);
  if (upper == "CON")
    return Device::kCon;
  if (upper == "NUL")
    return Device::kNul;
  return Device::kNone;
}

void TakeDir(const Walk& w, HostPath* out) {
  out->dir = w.dir;
  out->dir_stat = w.dir_st;
  out->dir_stat_known = true;
}

// 4. What the last component names, for purpose.
int ResolveLast(std::string_view last, Resolve purpose, Walk* w, HostPath* out) {
  out->dos_last.assign(last);
  // A directory named by its last component is entered like the ones before
  // it; its own look tells that it is a directory.
  const bool named_directory = purpose == Resolve::kDirectory && !last.empty() &&
                               last != "." && last != ".." &&
                               last.find('\0') == std::string_view::npos;
  if (named_directory) {
    out->device = DeviceNamed(last);
    if (!Enter(w, last))
      return kPathNotFound;
    TakeDir(*w, out);
    return kDosOk;
  }
  if (!w->dir_known) {
    if (stat(w->dir.c_str(), &w->dir_st) != 0 || !S_ISDIR(w->dir_st.st_mode))
      return kPathNotFound;
    w->dir_known = true;
  }

  if (last == "." || last == "..") {
    out->dot_entry_exists = !w->stack.empty();
    if (last == "..")
      GoUp(w);
    else
      out->dir_stat_known = true;
    // After "..", dir_st is still what was seen of the directory below.
    out->dir = w->dir;
    out->dir_stat = w->dir_st;
    return kDosOk;
  }
  if (last.empty()) {
    TakeDir(*w, out);
    return purpose == Resolve::kDirectory ? kDosOk : kFileNotFound;
  }
  // No host name holds a NUL byte; one in the text must not cut the name.
  if (last.find('\0') != std::string_view::npos)
    return kFileNotFound;
  TakeDir(*w, out);
  out->device = DeviceNamed(last);
  if (purpose == Resolve::kSearch)
    return kDosOk;

  std::string host;
  if (LookupEntry(w->dir, last, &host, &w->dir_st, &out->entry_stat)) {
    out->name = host;
    out->exists = true;
    out->entry_stat_known = true;
  } else {
    out->name = purpose == Resolve::kCreate ? NewHostName(last) : std::string(last);
  }
  return kDosOk;
}

}  // namespace

std::string HostPath::Full() const {
  return name.empty() ? dir : JoinHost(dir, name);
}

int ResolveDosPath(const Text& path, Resolve purpose, HostPath* out) {
  *out = HostPath();
  std::string_view p = path.view().substr(0, std::min(path.size(), kDosPathMax));
  Walk w;
  int rc = StartWalk(&p, &w);
  if (rc != kDosOk)
    return rc;
  std::string_view last;
  std::vector<std::string_view> comps = SplitComponents(p, &last);
  if (!WalkDirectories(comps, &w))
    return kPathNotFound;
  return ResolveLast(last, purpose, &w, out);
}

int ResolveNewName(const Text& path, HostPath* out) {
  int rc = ResolveDosPath(path, Resolve::kCreate, out);
  if (rc != kDosOk)
    return rc;
  if (out->device != Device::kNone || out->name.empty())
    return kAccessDenied;
  return out->exists ? kFileExists : kDosOk;
}

int ResolveExistingName(const Text& path, HostPath* out) {
  int rc = ResolveDosPath(path, Resolve::kExisting, out);
  if (rc != kDosOk)
    return rc;
  if (out->device != Device::kNone || out->name.empty())
    return kAccessDenied;
  return out->exists ? kDosOk : kFileNotFound;
}

DirChange BeginDirChange(const HostPath& hp) {
  return BeginDirChange(hp.dir, hp.dir_stat_known ? &hp.dir_stat : nullptr);
}

std::string NewHostName(std::string_view dos_name) {
  std::string name(dos_name);
  const char* nc = std::getenv("DOVRAKE_NAME_CASE");
  if (nc != nullptr && UpperName(nc) == "LOWER") {
    for (char& c : name)
      c = LowerChar(c);
  }
  return name;
}
