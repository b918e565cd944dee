// The listing cache behind every lookup that ignores case.
//
// Where the walk of a path has just looked at a directory, a listing that is
// still current answers for the last component without a further system call
// (a name found there is checked to be still there); elsewhere the exact and
// the upper-cased name are tried first, so a directory is read whole only
// when neither is there. Asking whether a name is taken thus costs a system
// call or two however large the directory is.
#include "platform/dos/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t kMaxListings = 32;

// Never destroyed: a run ends by exit(), and tearing down listings of tens of
// thousands of names on the way out would only cost time.
ListingCache& g_cache = *new ListingCache();

void Drop(std::string_view dir) {
  auto it = g_cache.listings.find(dir);
  if (it != g_cache.listings.end())
    g_cache.listings.erase(it);
  ++g_cache.generation;
}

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
Listing* ListingMatching(std::string_view dir, const struct stat& st) {
  if (!S_ISDIR(st.st_mode))
    return nullptr;
  auto it = g_cache.listings.find(dir);
  if (it == g_cache.listings.end() || !SameStamp(it->second, st))
    return nullptr;
  return &it->second;
}

// A look at the directory itself: through its descriptor when it is held.
int LookAtDir(int dir_fd, std::string_view dir, struct stat* st) {
  if (dir_fd >= 0)
    return fstat(dir_fd, st);
  char path[PATH_MAX];
  if (dir.size() >= sizeof path)
    return -1;
  std::memcpy(path, dir.data(), dir.size());
  path[dir.size()] = '\0';
  return stat(path, st);
}

// The listing of dir, read anew when the one kept is not current. known is a
// stat of dir just made, or null.
Listing* ReadListing(int dir_fd, const std::string& dir, const struct stat* known) {
  struct stat st;
  if (known != nullptr) {
    st = *known;
  } else if (LookAtDir(dir_fd, dir, &st) != 0) {
    Drop(dir);
    return nullptr;
  }
  Listing* l = ListingMatching(dir, st);
  if (l != nullptr)
    return l;
  if (!S_ISDIR(st.st_mode)) {
    Drop(dir);
    return nullptr;
  }
  // Stamped before reading: a change made while we read leaves a newer time
  // behind, and the next use reads again.
  DIR* d = OpenDirEntries(dir_fd, dir);
  if (d == nullptr)
    return nullptr;
  Listing fresh;
  Stamp(&fresh, st);
  // A read that fails part way gives no listing at all: a partial one would
  // pass for the whole directory.
  errno = 0;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
      continue;
    fresh.names.push_back(MakeListedName(e->d_name, EntryKindOf(e->d_type)));
    errno = 0;
  }
  const bool failed = errno != 0;
  closedir(d);
  if (failed) {
    Drop(dir);
    return nullptr;
  }
  SortListing(&fresh.names);
  if (g_cache.listings.size() >= kMaxListings &&
      g_cache.listings.find(dir) == g_cache.listings.end()) {
    g_cache.listings.clear();
  }
  Listing& slot = g_cache.listings[dir];
  slot = std::move(fresh);
  ++g_cache.generation;
  return &slot;
}

// name joined to dir (or alone, for a look through dir_fd) in buf, as a C
// string; false when it does not fit.
bool PathOf(int dir_fd, std::string_view dir, std::string_view name,
            char (&buf)[PATH_MAX]) {
  std::size_t n = 0;
  if (dir_fd < 0) {
    if (dir.size() + 1 + name.size() >= sizeof buf)
      return false;
    std::memcpy(buf, dir.data(), dir.size());
    n = dir.size();
    if (n == 0 || buf[n - 1] != '/')
      buf[n++] = '/';
  } else if (name.size() >= sizeof buf) {
    return false;
  }
  std::memcpy(buf + n, name.data(), name.size());
  buf[n + name.size()] = '\0';
  return true;
}

bool EntryExists(int dir_fd, std::string_view dir, std::string_view name,
                 struct stat* st) {
  char path[PATH_MAX];
  struct stat own;
  return PathOf(dir_fd, dir, name, path) &&
         fstatat(dir_fd >= 0 ? dir_fd : AT_FDCWD, path, st != nullptr ? st : &own,
                 AT_SYMLINK_NOFOLLOW) == 0;
}

// Of the names equal to upper ignoring case, the one spelt exactly as name,
// else the first in byte order; end() when there is none.
NameListing::const_iterator FindInListing(const NameListing& names,
                                          std::string_view upper, std::string_view name) {
  auto first = ListingLowerBound(names, ListedKey{upper, {}});
  if (first == names.end() || first->upper != upper)
    return names.end();
  for (auto it = first; it != names.end() && it->upper == upper; ++it) {
    if (it->host == name)
      return it;
  }
  return first;
}

void FinishDirChange(const DirChange& change, const std::string& host_name, bool added,
                     EntryKind kind) {
  auto it = g_cache.listings.find(change.dir);
  if (it == g_cache.listings.end())
    return;
  struct stat st;
  if (!change.listing_current || LookAtDir(-1, change.dir, &st) != 0) {
    g_cache.listings.erase(it);
    ++g_cache.generation;
    return;
  }
  NameListing& names = it->second.names;
  if (added) {
    ListingInsert(&names, MakeListedName(host_name, kind));
  } else if (host_name.size() <= kMaxUpperName) {
    char upper[kMaxUpperName];
    ListingErase(&names, ListedKey{UpperInto(host_name, upper), host_name});
  }
  Stamp(&it->second, st);
  ++g_cache.generation;
}

bool Lookup(int dir_fd, const std::string& dir, std::string_view name,
            std::string* host_name, const struct stat* dir_stat,
            struct stat* entry_lstat) {
  if (name.empty() || name.size() > kMaxUpperName ||
      name.find('\0') != std::string_view::npos)
    return false;
  char upper_buf[kMaxUpperName];
  const std::string_view upper = UpperInto(name, upper_buf);
  // A listing that the look at dir just made shows current answers at once:
  // a name it lacks is not there, and a name it holds is checked with one
  // lstat, since the clock may not have ticked since it was read.
  if (dir_stat != nullptr) {
    if (Listing* l = ListingMatching(dir, *dir_stat)) {
      auto it = FindInListing(l->names, upper, name);
      if (it == l->names.end())
        return false;
      if (EntryExists(dir_fd, dir, it->host, entry_lstat)) {
        host_name->assign(it->host);
        return true;
      }
      Drop(dir);
    }
  }
  // The exact name, and then the upper-cased one (which sorts first among
  // the names equal ignoring case), cost one lstat each.
  if (EntryExists(dir_fd, dir, name, entry_lstat)) {
    host_name->assign(name);
    return true;
  }
  if (upper != name && EntryExists(dir_fd, dir, upper, entry_lstat)) {
    host_name->assign(upper);
    return true;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    Listing* l = ReadListing(dir_fd, dir, nullptr);
    if (l == nullptr)
      return false;
    auto it = ListingLowerBound(l->names, ListedKey{upper, {}});
    if (it == l->names.end() || it->upper != upper)
      return false;
    if (EntryExists(dir_fd, dir, it->host, entry_lstat)) {
      host_name->assign(it->host);
      return true;
    }
    // Gone since the listing was read, in the same tick of the clock.
    Drop(dir);
  }
  return false;
}

}  // namespace

DIR* OpenDirEntries(int dir_fd, const std::string& dir) {
  if (dir_fd < 0)
    return opendir(dir.c_str());
  // A descriptor of its own, so that the read starts at the first entry
  // and the held one stays open when the read is closed.
  const int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  DIR* d = fdopendir(fd);
  if (d == nullptr)
    close(fd);
  return d;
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
  return Lookup(-1, dir, name, host_name, dir_stat, entry_lstat);
}

bool LookupEntryAt(int dir_fd, const std::string& dir, std::string_view name,
                   std::string* host_name, const struct stat* dir_stat,
                   struct stat* entry_lstat) {
  return Lookup(dir_fd, dir, name, host_name, dir_stat, entry_lstat);
}

const NameListing* ListDirectory(const std::string& dir, const struct stat* dir_stat) {
  Listing* l = ReadListing(-1, dir, dir_stat);
  return l ? &l->names : nullptr;
}

const NameListing* ListDirectoryAt(int dir_fd, const std::string& dir,
                                   const struct stat* dir_stat) {
  Listing* l = ReadListing(dir_fd, dir, dir_stat);
  return l ? &l->names : nullptr;
}

uint64_t ListingGeneration() {
  return g_cache.generation;
}

const NameListing* KeptListing(const std::string& dir) {
  auto it = g_cache.listings.find(dir);
  return it == g_cache.listings.end() ? nullptr : &it->second.names;
}

DirChange BeginDirChange(const std::string& dir, const struct stat* dir_stat) {
  DirChange c;
  c.dir = dir;
  if (dir_stat != nullptr) {
    c.listing_current = ListingMatching(dir, *dir_stat) != nullptr;
    return c;
  }
  struct stat st;
  c.listing_current = LookAtDir(-1, dir, &st) == 0 && ListingMatching(dir, st) != nullptr;
  return c;
}

void NoteNameAdded(const DirChange& change, const std::string& host_name,
                   EntryKind kind) {
  FinishDirChange(change, host_name, true, kind);
}

void NoteNameRemoved(const DirChange& change, const std::string& host_name) {
  FinishDirChange(change, host_name, false, EntryKind::kUnknown);
}

void ForgetListing(const std::string& dir) {
  auto it = g_cache.listings.find(dir);
  if (it != g_cache.listings.end()) {
    g_cache.listings.erase(it);
    ++g_cache.generation;
  }
}

ListingCache& RunListingCache() {
  return g_cache;
}

EntryKind EntryKindOf(unsigned char d_type) {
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
