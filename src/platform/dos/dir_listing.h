// The names of host directories as this program last read them, kept for
// the lookups that ignore case and for the searches.
//
// A listing is kept while its directory's (device, inode, modification time)
// stays the same, and is updated in place for the names this program creates
// and removes, reported through BeginDirChange and NoteNameAdded or
// NoteNameRemoved. Every function takes host paths; the ...At forms are for a
// directory held open as dir_fd, which they look at through the descriptor
// alone (dir then only names the listing kept), so that a directory renamed
// or moved meanwhile is still the one looked at.
#ifndef DOVRAKE_PLATFORM_DOS_DIR_LISTING_H_
#define DOVRAKE_PLATFORM_DOS_DIR_LISTING_H_

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/dos/name_listing.h"

std::string JoinHost(const std::string& dir, std::string_view name);

// What a directory read's d_type tells of an entry; a link, or a type the
// file system does not report, is kUnknown (judged by a look at it).
EntryKind EntryKindOf(unsigned char d_type);

// A read of the entries of the directory held open as dir_fd (or of the
// directory dir when dir_fd is -1) from its first entry, to be ended by
// closedir, which leaves dir_fd open. Null when it cannot be opened.
DIR* OpenDirEntries(int dir_fd, const std::string& dir);

// The host entry of dir equal to name without regard to case: the one spelt
// exactly as name, else the first in byte order. dir_stat, when given, is
// what a stat of dir has just shown; entry_lstat, when given, receives the
// lstat of the entry found.
bool LookupEntry(const std::string& dir, std::string_view name, std::string* host_name,
                 const struct stat* dir_stat = nullptr,
                 struct stat* entry_lstat = nullptr);
bool LookupEntryAt(int dir_fd, const std::string& dir, std::string_view name,
                   std::string* host_name, const struct stat* dir_stat = nullptr,
                   struct stat* entry_lstat = nullptr);

// Every entry of dir but "." and "..", sorted by upper-cased name (then host
// name). Null when dir cannot be read. Valid until the next call into this
// module. dir_stat, when given, is a stat of dir just made, used instead of a
// new one to tell whether the listing kept is still current.
const NameListing* ListDirectory(const std::string& dir,
                                 const struct stat* dir_stat = nullptr);
const NameListing* ListDirectoryAt(int dir_fd, const std::string& dir,
                                   const struct stat* dir_stat = nullptr);

// The listing kept for dir, unchecked: for a search that has checked it and
// sees ListingGeneration unchanged since, which means that no listing has
// been read, changed or dropped in between.
const NameListing* KeptListing(const std::string& dir);
uint64_t ListingGeneration();

// Keeping the listing right when this program changes a directory: take the
// token before the change, and report the change with it afterwards.
// dir_stat, when given, is a stat of dir just made. The token refers to dir,
// which must outlive it.
struct DirChange {
  std::string_view dir;
  bool listing_current = false;
};
DirChange BeginDirChange(const std::string& dir, const struct stat* dir_stat = nullptr);
void NoteNameAdded(const DirChange& change, const std::string& host_name,
                   EntryKind kind = EntryKind::kFile);
void NoteNameRemoved(const DirChange& change, const std::string& host_name);

// Drops the listing kept for dir, so that the next lookup there reads the
// directory again: for a caller that changes dir without reporting each
// change.
void ForgetListing(const std::string& dir);

// What this module keeps for the run, one for the process. Named here only
// so that a test can start it afresh; everything else goes through the
// functions above.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {};
  NameListing names;
};
struct ListingCache {
  std::map<std::string, Listing, std::less<>> listings;
  // Counts every listing read, changed or dropped, so that a search can tell
  // that the listing it walks is still the one it checked.
  uint64_t generation = 0;
};
ListingCache& RunListingCache();

#endif  // DOVRAKE_PLATFORM_DOS_DIR_LISTING_H_
