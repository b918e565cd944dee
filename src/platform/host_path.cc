// DOS paths on the host: the drive table, the current directory, the walk
// of a path component by component, and the directory listings behind the
// lookups that ignore case.
#include "platform/host_path.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "platform/console.h"
#include "platform/dos_error.h"
#include "platform/host_failure.h"

namespace {

constexpr std::size_t kDosPathMax = 79;
constexpr std::size_t kMaxListings = 32;

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// An absolute host path without ".", "..", doubled or trailing slashes.
// A relative one is taken from the working directory.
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

// One drive: the value of its variable as last seen, and its root both as
// written (normalized) and with links resolved, since the working directory
// always comes with links resolved.
struct Drive {
  bool seen = false;
  bool exists = false;
  std::string env_value;
  std::string root;
  std::string real_root;
};
Drive g_drives[26];

const Drive& GetDrive(int index) {
  char var[] = "DOVRAKE_DRIVE_?";
  var[sizeof var - 2] = static_cast<char>('A' + index);
  const char* value = std::getenv(var);
  // Compared in place: every path looks its drive up.
  std::string_view v = value != nullptr ? value : "";
  if (v.empty() && index == 'C' - 'A')
    v = std::string_view("/", 1);
  Drive& d = g_drives[index];
  if (d.seen && d.env_value == v)
    return d;
  d.seen = true;
  d.env_value.assign(v);
  d.exists = !v.empty();
  if (d.exists) {
    d.root = NormalizeHost(d.env_value);
    char real[PATH_MAX];
    d.real_root = realpath(d.root.c_str(), real) ? std::string(real) : d.root;
  }
  return d;
}

// Length of root when host lies on it, else 0 (no root is shorter than "/").
std::size_t RootMatch(const std::string& root, const std::string& host) {
  if (root.empty())
    return 0;
  if (root == "/")
    return !host.empty() && host[0] == '/' ? 1 : 0;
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
      if (len > best_len) {
        best = i;
        best_len = len;
      }
    }
  }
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

// The current drive and the host names below its root; ends the run when
// the working directory lies on no drive.
void CurrentLocation(int* drive, std::vector<std::string>* parts) {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr)
    EndRunCwdOnNoDrive("(unknown)");
  std::string rest;
  *drive = DriveOf(buf, &rest);
  if (*drive < 0)
    EndRunCwdOnNoDrive(buf);
  *parts = SplitHost(rest);
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// --- Directory listings ---

struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {};
  NameListing names;
};
// Never destroyed: a run ends by exit(), and tearing down listings of tens of
// thousands of names on the way out would only cost time.
std::map<std::string, Listing>& g_listings = *new std::map<std::string, Listing>();
// Counts every listing read, changed or dropped, so that a search can tell
// that the listing it walks is still the one it checked.
uint64_t g_listing_generation = 0;

bool SameStamp(const Listing& l, const struct stat& st) {
  return l.dev == st.st_dev && l.ino == st.st_ino &&
         l.mtime.tv_sec == st.st_mtim.tv_sec && l.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void Stamp(Listing* l, const struct stat& st) {
  l->dev = st.st_dev;
  l->ino = st.st_ino;
  l->mtime = st.st_mtim;
}

// The listing of dir if it is still what the directory holds, as a stat of
// dir has just shown it.
Listing* ListingMatching(const std::string& dir, const struct stat& st) {
  if (!S_ISDIR(st.st_mode))
    return nullptr;
  auto it = g_listings.find(dir);
  if (it == g_listings.end() || !SameStamp(it->second, st))
    return nullptr;
  return &it->second;
}

// The same with a stat made here. *st is the stat, when it succeeded.
Listing* CurrentListing(const std::string& dir, struct stat* st) {
  if (stat(dir.c_str(), st) != 0)
    return nullptr;
  return ListingMatching(dir, *st);
}

EntryKind KindOf(unsigned char d_type) {
  switch (d_type) {
    case DT_REG:
      return EntryKind::kFile;
    case DT_DIR:
      return EntryKind::kDirectory;
    case DT_LNK:
    case DT_UNKNOWN:
      return EntryKind::kUnknown;
    default:
      return EntryKind::kOther;
  }
}

// The listing of dir, read anew when the one kept is not current. known is a
// stat of dir just made, or null.
Listing* ReadListing(const std::string& dir, const struct stat* known = nullptr) {
  struct stat st;
  if (known != nullptr) {
    st = *known;
  } else if (stat(dir.c_str(), &st) != 0) {
    g_listings.erase(dir);
    ++g_listing_generation;
    return nullptr;
  }
  Listing* l = ListingMatching(dir, st);
  if (l != nullptr)
    return l;
  if (!S_ISDIR(st.st_mode)) {
    g_listings.erase(dir);
    ++g_listing_generation;
    return nullptr;
  }
  // Stamped before reading: a change made while we read leaves a newer time
  // behind, and the next use reads again.
  DIR* d = opendir(dir.c_str());
  if (d == nullptr)
    return nullptr;
  Listing fresh;
  Stamp(&fresh, st);
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
      continue;
    fresh.names.insert(ListedName{UpperName(e->d_name), e->d_name, KindOf(e->d_type)});
  }
  closedir(d);
  if (g_listings.size() >= kMaxListings && g_listings.find(dir) == g_listings.end()) {
    g_listings.clear();
  }
  Listing& slot = g_listings[dir];
  slot = std::move(fresh);
  ++g_listing_generation;
  return &slot;
}

bool EntryExists(const std::string& dir, std::string_view name, struct stat* st) {
  struct stat own;
  return lstat(JoinHost(dir, name).c_str(), st != nullptr ? st : &own) == 0;
}

// Of the names equal to upper ignoring case, the one spelt exactly as name,
// else the first in byte order; end() when there is none.
NameListing::const_iterator FindInListing(const NameListing& names,
                                          const std::string& upper,
                                          std::string_view name) {
  auto first = names.lower_bound(ListedKey{upper, {}});
  if (first == names.end() || first->upper != upper)
    return names.end();
  for (auto it = first; it != names.end() && it->upper == upper; ++it) {
    if (it->host == name)
      return it;
  }
  return first;
}

}  // namespace

bool ListedNameLess(const ListedName& a, const ListedName& b) {
  return ListedKeyLess(a.upper, a.host, b.upper, b.host);
}

std::string HostPath::Full() const {
  return name.empty() ? dir : JoinHost(dir, name);
}

std::string UpperName(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    c = UpperChar(c);
  return s;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string s = dir;
  if (s.empty() || s.back() != '/')
    s += '/';
  s.append(name);
  return s;
}

bool LookupEntry(const std::string& dir, std::string_view name, std::string* host_name,
                 const struct stat* dir_stat, struct stat* entry_lstat) {
  if (name.empty() || name.find('\0') != std::string_view::npos)
    return false;
  std::string upper = UpperName(name);
  // A listing that the look at dir just made shows current answers at once:
  // a name it lacks is not there, and a name it holds is checked with one
  // lstat, since the clock may not have ticked since it was read.
  if (dir_stat != nullptr) {
    if (Listing* l = ListingMatching(dir, *dir_stat)) {
      auto it = FindInListing(l->names, upper, name);
      if (it == l->names.end())
        return false;
      if (EntryExists(dir, it->host, entry_lstat)) {
        *host_name = it->host;
        return true;
      }
      g_listings.erase(dir);
      ++g_listing_generation;
    }
  }
  // The exact name, and then the upper-cased one (which sorts first among
  // the names equal ignoring case), cost one lstat each.
  if (EntryExists(dir, name, entry_lstat)) {
    host_name->assign(name);
    return true;
  }
  if (upper != name && EntryExists(dir, upper, entry_lstat)) {
    *host_name = upper;
    return true;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    Listing* l = ReadListing(dir);
    if (l == nullptr)
      return false;
    auto it = l->names.lower_bound(ListedKey{upper, {}});
    if (it == l->names.end() || it->upper != upper)
      return false;
    if (EntryExists(dir, it->host, entry_lstat)) {
      *host_name = it->host;
      return true;
    }
    // Gone since the listing was read, in the same tick of the clock.
    g_listings.erase(dir);
    ++g_listing_generation;
  }
  return false;
}

const NameListing* ListDirectory(const std::string& dir, const struct stat* dir_stat) {
  Listing* l = ReadListing(dir, dir_stat);
  return l ? &l->names : nullptr;
}

uint64_t ListingGeneration() {
  return g_listing_generation;
}

const NameListing* KeptListing(const std::string& dir) {
  auto it = g_listings.find(dir);
  return it == g_listings.end() ? nullptr : &it->second.names;
}

DirChange BeginDirChange(const std::string& dir) {
  DirChange c;
  c.dir = dir;
  struct stat st;
  c.listing_current = CurrentListing(dir, &st) != nullptr;
  return c;
}

DirChange BeginDirChange(const HostPath& hp) {
  if (!hp.dir_stat_known)
    return BeginDirChange(hp.dir);
  DirChange c;
  c.dir = hp.dir;
  c.listing_current = ListingMatching(hp.dir, hp.dir_stat) != nullptr;
  return c;
}

namespace {

void FinishDirChange(const DirChange& change, const std::string& host_name, bool added,
                     EntryKind kind) {
  auto it = g_listings.find(change.dir);
  if (it == g_listings.end())
    return;
  struct stat st;
  if (!change.listing_current || stat(change.dir.c_str(), &st) != 0) {
    g_listings.erase(it);
    ++g_listing_generation;
    return;
  }
  ListedName n{UpperName(host_name), host_name, kind};
  if (added) {
    it->second.names.insert(n);
  } else {
    it->second.names.erase(n);
  }
  Stamp(&it->second, st);
  ++g_listing_generation;
}

}  // namespace

void NoteNameAdded(const DirChange& change, const std::string& host_name,
                   EntryKind kind) {
  FinishDirChange(change, host_name, true, kind);
}

void NoteNameRemoved(const DirChange& change, const std::string& host_name) {
  FinishDirChange(change, host_name, false, EntryKind::kUnknown);
}

void ForgetListing(const std::string& dir) {
  if (g_listings.erase(dir) > 0)
    ++g_listing_generation;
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

bool HostToDos(const std::string& host, std::string* dos) {
  std::string rest;
  int drive = DriveOf(host, &rest);
  if (drive < 0)
    return false;
  dos->assign(1, static_cast<char>('A' + drive));
  *dos += ':';
  if (rest.empty()) {
    *dos += '\\';
    return true;
  }
  for (char c : rest)
    *dos += c == '/' ? '\\' : c;
  return true;
}

void EndRunCwdOnNoDrive(const std::string& cwd) {
  std::string line = "*** ERROR:  The current directory " + cwd +
                     " lies on no drive (see DOVRAKE_DRIVE_C).";
  WriteLine(line);
  HostFailure f;
  f.code = kPathNotFound;
  f.op = "current directory";
  f.host_path = cwd;
  f.reason = "lies on no drive (no DOVRAKE_DRIVE_<letter> holds it)";
  NoteHostFailure(f);
  RunError(kPathNotFound, CodeSite(0x5100, 0x0003));
}

int ResolveDosPath(const Text& path, Resolve purpose, HostPath* out) {
  *out = HostPath();
  std::string_view p = path.view().substr(0, std::min(path.size(), kDosPathMax));

  // Drive, and the directory the walk starts from.
  int drive = -1;
  if (p.size() >= 2 && p[1] == ':') {
    char letter = UpperChar(p[0]);
    if (letter < 'A' || letter > 'Z')
      return kPathNotFound;
    drive = letter - 'A';
    p.remove_prefix(2);
  }
  std::vector<std::string> stack;  // host names below the root
  bool from_root = !p.empty() && IsSeparator(p[0]);
  if (drive < 0) {
    std::vector<std::string> cwd_parts;
    CurrentLocation(&drive, &cwd_parts);
    if (!from_root)
      stack = cwd_parts;
  } else if (!from_root) {
    // Only the current drive has a current directory below its root.
    char buf[PATH_MAX];
    std::string rest;
    if (getcwd(buf, sizeof buf) != nullptr && DriveOf(buf, &rest) == drive) {
      stack = SplitHost(rest);
    }
  }
  const Drive& d = GetDrive(drive);
  if (!d.exists)
    return kPathNotFound;
  if (from_root)
    p.remove_prefix(1);

  // The components; the last one is treated after the walk.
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
  std::string_view last = comps.back();
  comps.pop_back();

  std::string dir = d.root;
  for (const std::string& s : stack)
    dir = JoinHost(dir, s);
  auto up = [&]() {
    if (stack.empty())
      return;
    stack.pop_back();
    dir = d.root;
    for (const std::string& s : stack)
      dir = JoinHost(dir, s);
  };
  // What was last seen of dir: the lookup of a component shows whether it is
  // a directory (a link is judged by what it points to), and that look
  // serves for the listing of dir too.
  bool dir_known = false;
  struct stat dir_st;
  auto enter = [&](std::string_view c) {
    std::string host;
    struct stat st;
    if (c.empty() || !LookupEntry(dir, c, &host, dir_known ? &dir_st : nullptr, &st))
      return false;
    std::string next = JoinHost(dir, host);
    if (S_ISLNK(st.st_mode) && stat(next.c_str(), &st) != 0)
      return false;
    if (!S_ISDIR(st.st_mode))
      return false;
    stack.push_back(host);
    dir = next;
    dir_st = st;
    dir_known = true;
    return true;
  };
  for (std::string_view c : comps) {
    if (c == ".")
      continue;
    if (c == "..") {
      up();
      dir_known = false;
      continue;
    }
    if (!enter(c))
      return kPathNotFound;
  }
  out->dos_last.assign(last);

  // A directory named by its last component is entered like the ones before
  // it; its own look tells that it is a directory.
  const bool named_directory = purpose == Resolve::kDirectory && !last.empty() &&
                               last != "." && last != ".." &&
                               last.find('\0') == std::string_view::npos;
  if (named_directory) {
    std::string upper = UpperName(last);
    if (upper == "CON")
      out->device = Device::kCon;
    if (upper == "NUL")
      out->device = Device::kNul;
    if (!enter(last))
      return kPathNotFound;
    out->dir = dir;
    out->dir_stat = dir_st;
    out->dir_stat_known = true;
    return kDosOk;
  }
  if (!dir_known) {
    if (stat(dir.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode))
      return kPathNotFound;
    dir_known = true;
  }

  if (last == "." || last == "..") {
    out->dot_entry_exists = !stack.empty();
    if (last == "..")
      up();
    else
      out->dir_stat_known = true;
    out->dir = dir;
    out->dir_stat = dir_st;
    return kDosOk;
  }
  if (last.empty()) {
    out->dir = dir;
    out->dir_stat = dir_st;
    out->dir_stat_known = true;
    return purpose == Resolve::kDirectory ? kDosOk : kFileNotFound;
  }
  // No host name holds a NUL byte; one in the text must not cut the name.
  if (last.find('\0') != std::string_view::npos)
    return kFileNotFound;
  out->dir = dir;
  out->dir_stat = dir_st;
  out->dir_stat_known = true;
  std::string upper = UpperName(last);
  if (upper == "CON")
    out->device = Device::kCon;
  if (upper == "NUL")
    out->device = Device::kNul;
  if (purpose == Resolve::kSearch)
    return kDosOk;

  std::string host;
  if (LookupEntry(dir, last, &host, &dir_st, &out->entry_stat)) {
    out->name = host;
    out->exists = true;
    out->entry_stat_known = true;
  } else {
    out->name = purpose == Resolve::kCreate ? NewHostName(last) : std::string(last);
  }
  return kDosOk;
}

namespace {

// The directories remembered (the NetMail and the outbound directory, as a
// rule): the DOS text, the root of its drive then, and what it named.
struct RememberedDirectory {
  bool known = false;
  std::string dos;
  std::string drive_root;
  std::string host;
};
RememberedDirectory g_remembered[4];
std::size_t g_remembered_next = 0;

}  // namespace

int ResolveDirectoryRemembered(const Text& path, HostPath* out, bool* remembered) {
  *remembered = false;
  std::string_view p = path.view().substr(0, std::min(path.size(), kDosPathMax));
  const bool absolute = p.size() >= 3 && p[1] == ':' && IsSeparator(p[2]) &&
                        UpperChar(p[0]) >= 'A' && UpperChar(p[0]) <= 'Z';
  if (!absolute)
    return ResolveDosPath(path, Resolve::kDirectory, out);
  const int drive = UpperChar(p[0]) - 'A';
  for (const RememberedDirectory& r : g_remembered) {
    if (r.known && r.dos == p && r.drive_root == GetDrive(drive).root) {
      *out = HostPath();
      out->dir = r.host;
      *remembered = true;
      return kDosOk;
    }
  }
  int rc = ResolveDosPath(path, Resolve::kDirectory, out);
  if (rc == kDosOk) {
    RememberedDirectory& r = g_remembered[g_remembered_next++ % std::size(g_remembered)];
    r.known = true;
    r.dos.assign(p);
    r.drive_root = GetDrive(drive).root;
    r.host = out->dir;
  }
  return rc;
}

void ForgetDirectory() {
  for (RememberedDirectory& r : g_remembered)
    r = RememberedDirectory();
}

void ResetHostPathForTesting() {
  ForgetDirectory();
  g_listings.clear();
  ++g_listing_generation;
  for (Drive& d : g_drives)
    d = Drive();
}

int ResolveNewName(const Text& path, HostPath* out) {
  int rc = ResolveDosPath(path, Resolve::kCreate, out);
  if (rc != kDosOk)
    return rc;
  if (out->device != Device::kNone || out->name.empty())
    return kAccessDenied;
  return out->exists ? kFileExists : kDosOk;
}
