// Directory search with DOS wildcards and attribute masks, existence tests,
// the search along a list of directories, and the current directory.
//
// The directory is walked in name order as DirSearchNext asks for more,
// resuming after the last name delivered, so a caller that takes the first
// match and starts again pays for one. The walk looks at the directory again
// only after this program has changed or read a directory (the listing's
// generation tells), so listing N names costs no look at the directory per
// name.
#include "platform/dos/dir_search.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/dos/dos_error.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_path.h"
#include "platform/dos/wildcard.h"

namespace {

// The DOS attributes of the host entry name of the search's directory;
// false when it has vanished or is a dangling link. Links are judged by what
// they point to.
bool HostAttributes(const DirSearch& search, const std::string& name, uint8_t* attr) {
  struct stat st;
  const int rc = search.dir_fd >= 0 ? fstatat(search.dir_fd, name.c_str(), &st, 0)
                                    : stat(JoinHost(search.host_dir, name).c_str(), &st);
  if (rc != 0)
    return false;
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) {
    a |= kAttrDirectory;
  } else if (!S_ISREG(st.st_mode)) {
    a |= kAttrSystem;  // FIFOs, sockets and devices are no ordinary files
  }
  if ((st.st_mode & S_IWUSR) == 0)
    a |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.')
    a |= kAttrHidden;
  *attr = a;
  return true;
}

// The attributes but read-only, from what the directory read told of the
// entry; false when only a look at the entry can tell (a link, or a file
// system that does not say).
bool ListedAttributes(const ListedName& entry, uint8_t* attr) {
  uint8_t a = 0;
  switch (entry.kind) {
    case EntryKind::kFile:
      break;
    case EntryKind::kDirectory:
      a |= kAttrDirectory;
      break;
    case EntryKind::kOther:
      a |= kAttrSystem;
      break;
    case EntryKind::kUnknown:
      return false;
  }
  if (!entry.host.empty() && entry.host[0] == '.')
    a |= kAttrHidden;
  *attr = a;
  return true;
}

// DOS shows an entry when every special attribute it has was asked for.
bool MaskAdmits(uint8_t mask, uint8_t attr) {
  const uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory;
  return (attr & special & ~mask) == 0;
}

}  // namespace

namespace {

// The walk of the listing, for the last component of a pattern.
void StartWalking(std::string_view last, DirSearch* search) {
  if (HasWildcards(last)) {
    LayOutPattern(last, search->pattern);
    // "*.EXT": any name of the 8.3 form that ends in ".EXT", which a look at
    // the end tells before the whole match (a search for the flags among a
    // thousand bundles, for the messages among thirty thousand names).
    if (last.size() == 5 && last[0] == '*' && last[1] == '.' &&
        !HasWildcards(last.substr(2))) {
      search->any_base = true;
      search->dot_ext[0] = '.';
      for (std::size_t i = 0; i < 3; ++i)
        search->dot_ext[i + 1] = UpperChar(last[2 + i]);
      search->dot_ext_tail = TailOf(std::string_view(search->dot_ext, 4));
    }
  } else {
    search->literal = UpperName(last);
    search->resume_upper = search->literal;  // start at the first of its case variants
  }
  search->walking = true;
}

}  // namespace

void DirSearchStart(const Text& pattern, uint8_t mask, DirSearch* search) {
  *search = DirSearch();
  search->mask = mask;
  HostPath hp;
  const int rc = ResolveDosPath(pattern, Resolve::kSearch, &hp);
  if (rc != kDosOk) {
    search->failed = rc;
    search->cwd_on_no_drive = hp.cwd_on_no_drive;
    return;
  }
  const std::string& last = hp.dos_last;
  if (last.empty())
    return;

  if (last == "." || last == "..") {
    // Directories other than a root hold these two, as on DOS.
    if (hp.dot_entry_exists && (mask & kAttrDirectory)) {
      DirEntry e;
      e.Name = Text(last);
      e.Attr = kAttrDirectory;
      search->matches.push_back(e);
    }
    return;
  }
  if (hp.device != Device::kNone && mask == kAttrAnyFile) {
    DirEntry e;
    e.Name = Text(hp.device == Device::kCon ? "CON" : "NUL");
    e.Attr = kAttrDevice;
    search->matches.push_back(e);
    return;
  }

  search->host_dir = hp.dir;
  StartWalking(last, search);
  // The look the walk made at the directory checks the listing as well.
  if (ListDirectory(hp.dir, hp.dir_stat_known ? &hp.dir_stat : nullptr) != nullptr) {
    search->checked = true;
    search->generation = ListingGeneration();
  }
}

void DirSearchStartNamesAt(int dir_fd, const std::string& host_dir, std::string_view last,
                           uint8_t mask, DirSearch* search) {
  *search = DirSearch();
  search->mask = mask;
  search->names_only = true;
  if (last.empty() || last == "." || last == "..")
    return;
  search->host_dir = host_dir;
  search->dir_fd = dir_fd;
  StartWalking(last, search);
  // One look at the held directory tells whether the listing kept is current.
  struct stat st;
  if (fstat(dir_fd, &st) == 0 && ListDirectoryAt(dir_fd, host_dir, &st) != nullptr) {
    search->checked = true;
    search->generation = ListingGeneration();
  }
}

// Without the read-only attribute, the kind that the directory read tells
// serves for the attributes, which spares a look at every such file.
void DirSearchStartNames(const Text& pattern, uint8_t mask, DirSearch* search) {
  DirSearchStart(pattern, mask, search);
  search->names_only = true;
}

bool DirSearchNext(DirSearch* search, DirEntry* entry) {
  if (search->next < search->matches.size()) {
    *entry = search->matches[search->next++];
    return true;
  }
  while (search->walking) {
    // The listing may have been read again or changed since the last call;
    // the walk goes on after the last name it looked at.
    const NameListing* names = nullptr;
    const bool unchanged = search->checked && search->generation == ListingGeneration();
    if (unchanged)
      names = KeptListing(search->host_dir);
    if (names == nullptr) {
      search->resume_known = false;
      errno = 0;
      names = search->dir_fd >= 0 ? ListDirectoryAt(search->dir_fd, search->host_dir)
                                  : ListDirectory(search->host_dir);
      if (names == nullptr) {
        search->failed = kAccessDenied;
        HostFailure failure;
        failure.code = kAccessDenied;
        failure.op = "list";
        failure.host_path = search->host_dir;
        failure.reason = errno != 0 ? std::strerror(errno) : "cannot be read";
        NoteHostFailure(failure);
        break;
      }
      search->checked = true;
      search->generation = ListingGeneration();
    }
    NameListing::const_iterator it;
    if (unchanged && search->resume_known) {
      it = std::next(search->resume_it);
    } else if (!search->literal.empty() && search->resume_host.empty()) {
      it = ListingLowerBound(*names, ListedKey{search->literal, {}});
    } else {
      it =
          ListingUpperBound(*names, ListedKey{search->resume_upper, search->resume_host});
    }
    search->resume_known = false;
    std::string host;
    uint8_t attr = 0;
    bool attr_known = false;
    for (; it != names->end(); ++it) {
      if (!search->literal.empty()) {
        if (it->upper != search->literal)
          break;
      } else if (search->any_base) {
        const std::string& u = it->upper;
        if (it->tail != search->dot_ext_tail || u.size() < 5 ||
            !IsEightDotThree(it->host))
          continue;
      } else if (!IsEightDotThree(it->host) ||
                 !MatchesLaidOut(search->pattern, it->upper)) {
        continue;
      }
      host = it->host;
      search->resume_upper = it->upper;
      search->resume_host = it->host;
      search->resume_it = it;
      search->resume_known = true;
      attr_known = search->names_only && ListedAttributes(*it, &attr);
      auto after = std::next(it);
      search->sole_spelling = (after == names->end() || after->upper != it->upper) &&
                              (it == names->begin() || std::prev(it)->upper != it->upper);
      break;
    }
    if (host.empty())
      break;
    if (!attr_known && !HostAttributes(*search, host, &attr))
      continue;
    if (!MaskAdmits(search->mask, attr))
      continue;
    entry->Name = Text(search->resume_upper);  // the listing's UpperName(host)
    entry->Attr = attr;
    return true;
  }
  search->walking = false;
  return false;
}

bool DirSearchFound(const DirSearch& search, FoundEntry* found) {
  if (!search.sole_spelling || search.resume_host.empty())
    return false;
  found->host_dir = search.host_dir;
  found->host_name = search.resume_host;
  found->upper = search.resume_upper;  // UpperName(host_name)
  return true;
}

std::string_view DirSearchHostName(const DirSearch& search) {
  return search.resume_host;
}

int LookForFile(const Text& path, bool* exists) {
  *exists = false;
  // A plain name is looked up as a file would be opened, which a current
  // listing answers at once; only a name found as a dangling link needs the
  // search, since another spelling of it may still be an entry.
  HostPath hp;
  int rc = ResolveDosPath(path, Resolve::kExisting, &hp);
  if (hp.cwd_on_no_drive)
    return rc;
  if (rc == kDosOk && hp.device == Device::kNone && !HasWildcards(hp.dos_last) &&
      hp.dos_last != "." && hp.dos_last != "..") {
    if (!hp.exists)
      return kDosOk;
    struct stat st;
    if (stat(hp.Full().c_str(), &st) == 0) {
      *exists = true;
      return kDosOk;
    }
  }
  DirSearch search;
  DirSearchStart(path, kAttrAnyFile, &search);
  DirEntry e;
  *exists = DirSearchNext(&search, &e);
  return kDosOk;
}

int LookAlongPath(const Text& name, const Text& list, Text* found) {
  *found = Text();
  // One look: kDosOk with *usable, or the error of a working directory on no
  // drive.
  auto look = [](const Text& candidate, bool* usable) -> int {
    DirSearch search;
    DirSearchStart(candidate, kAttrAnyFile, &search);
    if (search.cwd_on_no_drive)
      return search.failed;
    DirEntry e;
    *usable = DirSearchNext(&search, &e) && (e.Attr & kAttrDirectory) == 0;
    return kDosOk;
  };
  bool usable = false;
  int rc = look(name, &usable);
  if (rc != kDosOk || usable) {
    if (usable)
      *found = name;
    return rc;
  }
  std::string_view l = list.view();
  std::size_t i = 0;
  while (i < l.size()) {
    std::size_t j = l.find(';', i);
    if (j == std::string_view::npos)
      j = l.size();
    std::string_view dir = l.substr(i, j - i);
    i = j + 1;
    if (dir.empty())
      continue;
    Text candidate(dir);
    if (dir.back() != ':' && dir.back() != '\\')
      candidate.Append('\\');
    candidate.Append(name);
    rc = look(candidate, &usable);
    if (rc != kDosOk)
      return rc;
    if (usable) {
      *found = candidate;
      return kDosOk;
    }
  }
  return kDosOk;
}

int CurrentDirText(Text* dir) {
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr)
    return NoteCwdOnNoDrive("(removed)");
  std::string dos;
  if (!HostToDos(buf, &dos))
    return NoteCwdOnNoDrive(buf);
  *dir = Text(dos);
  return kDosOk;
}
