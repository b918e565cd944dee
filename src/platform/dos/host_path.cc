// The walk of a DOS path on the host: where it starts, the directories on
// the way, and what its last component names.
#include "platform/dos/host_path.h"

#include <algorithm>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/drive_table.h"

namespace {

char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Where a walk is: the drive's root and the host names below it, written
// straight into the result's directory (out->dir), and what was last seen of
// the directory they name. The lookup of a component shows whether it is a
// directory (a link is judged by what it points to), and that look serves
// for the listing of dir too. Nothing here allocates but the strings of the
// result, which keep their room from call to call.
struct Walk {
  const Drive* drive = nullptr;
  std::string* dir = nullptr;   // the host directory reached so far
  std::string* host = nullptr;  // room for the host name of a component
  std::size_t root_len = 0;     // dir up to here is the drive's root
  bool dir_known = false;
  struct stat dir_st = {};
  bool cwd_on_no_drive = false;
};

bool AtRoot(const Walk& w) {
  return w.dir->size() == w.root_len;
}

// dir and "/" and name, as JoinHost puts them together.
void Descend(Walk* w, std::string_view name) {
  if (w->dir->empty() || w->dir->back() != '/')
    w->dir->push_back('/');
  w->dir->append(name);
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
  // The current drive is needed (and a working directory on no drive is an
  // error) even when the path starts at the root.
  std::vector<std::string> cwd_parts;
  if (drive < 0 || !from_root) {
    const int rc = CurrentDirParts(&drive, &cwd_parts);
    if (rc != kDosOk) {
      w->cwd_on_no_drive = true;
      return rc;
    }
  }
  w->drive = &GetDrive(drive);
  if (!w->drive->exists)
    return kPathNotFound;
  if (from_root)
    p->remove_prefix(1);
  w->dir->assign(w->drive->root);
  w->root_len = w->dir->size();
  if (!from_root) {
    for (const std::string& part : cwd_parts)
      Descend(w, part);
  }
  return kDosOk;
}

// ".." never goes above the root.
void GoUp(Walk* w) {
  if (AtRoot(*w))
    return;
  const std::size_t slash = w->dir->rfind('/');
  w->dir->resize(slash == std::string::npos || slash < w->root_len ? w->root_len : slash);
}

// Into the directory c of w->dir; false when there is none (w->dir then
// names nothing in particular: the walk ends).
bool Enter(Walk* w, std::string_view c) {
  struct stat st;
  if (c.empty() ||
      !LookupEntry(*w->dir, c, w->host, w->dir_known ? &w->dir_st : nullptr, &st))
    return false;
  Descend(w, *w->host);
  if (S_ISLNK(st.st_mode) && stat(w->dir->c_str(), &st) != 0)
    return false;
  if (!S_ISDIR(st.st_mode))
    return false;
  w->dir_st = st;
  w->dir_known = true;
  return true;
}

// 2, 3. The directories on the way: every component but the last, which is
// *last, left for after the walk.
bool WalkDirectories(std::string_view p, Walk* w, std::string_view* last) {
  for (;;) {
    std::size_t j = 0;
    while (j < p.size() && !IsSeparator(p[j]))
      ++j;
    const std::string_view c = p.substr(0, j);
    if (j >= p.size()) {
      *last = c;
      return true;
    }
    p.remove_prefix(j + 1);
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
}

bool SameIgnoringCase(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != upper[i])
      return false;
  }
  return true;
}

Device DeviceNamed(std::string_view last) {
  if (SameIgnoringCase(last, "CON"))
    return Device::kCon;
  if (SameIgnoringCase(last, "NUL"))
    return Device::kNul;
  return Device::kNone;
}

void TakeDir(const Walk& w, HostPath* out) {
  out->dir_stat = w.dir_st;
  out->dir_stat_known = true;
}

// The name a new file gets on the host, into *host.
void AssignNewHostName(std::string_view dos_name, std::string* host) {
  host->assign(dos_name);
  if (LowerCaseNames()) {
    for (char& c : *host)
      c = LowerChar(c);
  }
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
    out->name.clear();
    TakeDir(*w, out);
    return kDosOk;
  }
  if (!w->dir_known) {
    if (stat(w->dir->c_str(), &w->dir_st) != 0 || !S_ISDIR(w->dir_st.st_mode))
      return kPathNotFound;
    w->dir_known = true;
  }

  if (last == "." || last == "..") {
    out->dot_entry_exists = !AtRoot(*w);
    if (last == "..")
      GoUp(w);
    else
      out->dir_stat_known = true;
    // After "..", dir_st is still what was seen of the directory below.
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

  if (LookupEntry(*w->dir, last, &out->name, &w->dir_st, &out->entry_stat)) {
    out->exists = true;
    out->entry_stat_known = true;
  } else if (purpose == Resolve::kCreate) {
    AssignNewHostName(last, &out->name);
  } else {
    out->name.assign(last);
  }
  return kDosOk;
}

// Back to what a fresh HostPath holds, keeping the room of its strings.
void Clear(HostPath* out) {
  out->dir.clear();
  out->name.clear();
  out->dos_last.clear();
  out->exists = false;
  out->device = Device::kNone;
  out->dot_entry_exists = false;
  out->dir_stat_known = false;
  out->dir_stat = {};
  out->entry_stat_known = false;
  out->entry_stat = {};
  out->cwd_on_no_drive = false;
}

}  // namespace

std::string HostPath::Full() const {
  return name.empty() ? dir : JoinHost(dir, name);
}

int ResolveDosPath(const Text& path, Resolve purpose, HostPath* out) {
  Clear(out);
  std::string_view p = path.view().substr(0, std::min(path.size(), kDosPathMax));
  Walk w;
  w.dir = &out->dir;
  w.host = &out->name;  // room for each component's name, the last one's at the end
  int rc = StartWalk(&p, &w);
  out->cwd_on_no_drive = w.cwd_on_no_drive;
  if (rc != kDosOk)
    return rc;
  std::string_view last;
  if (!WalkDirectories(p, &w, &last))
    return kPathNotFound;
  out->name.clear();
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
  std::string name;
  AssignNewHostName(dos_name, &name);
  return name;
}
