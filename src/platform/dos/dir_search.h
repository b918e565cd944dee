// Directory search with DOS wildcards and attribute masks, existence tests,
// the search along a list of directories, and the current directory.
//
// Calling sequence: DirSearchStart, then DirSearchNext until it returns false.
// A search that fails (path not found, a pattern ending in "\") simply yields
// nothing; a caller that must tell an empty directory from one that could not
// be read looks at DirSearch::failed after the last DirSearchNext. Matches come with
// their names upper-cased, as DOS shows them, in the byte order of those names, which is
// this program's directory order.
//
// Mask 0 yields ordinary files only (read-only ones included; no hidden,
// system, directory or device entries). Mask 63 yields every entry, the
// devices CON and NUL included; those two are found by their name in any
// directory (attribute kAttrDevice), never by a wildcard.
//
// A last component with ? or * matches only names of the 8.3 form; one
// without matches any name equal to it ignoring case, however long.
//
// A search walks the directory as it was when the search started, with the
// changes that this program makes meanwhile.
#ifndef DOVRAKE_PLATFORM_DOS_DIR_SEARCH_H_
#define DOVRAKE_PLATFORM_DOS_DIR_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/name_listing.h"
#include "text/text.h"

enum DosAttr : uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrAnyFile = 0x3F,
  kAttrDevice = 0x40,  // CON and NUL, as DOS marks a device found by a search
};

struct DirEntry {
  Text Name;  // upper-cased, without directory
  uint8_t Attr = 0;
};

// The state of one search, read only by dir_search.cc.
struct DirSearch {
  std::vector<DirEntry> matches;
  std::size_t next = 0;
  std::string host_dir;
  int dir_fd = -1;        // DirSearchStartNamesAt: the directory held open
  std::string literal;    // upper-cased name without wildcards, or empty
  char pattern[11] = {};  // the wildcard pattern laid out 8 + 3
  // For "*.EXT" of a literal extension: ".EXT", which a name's end must be.
  char dot_ext[4] = {};
  uint32_t dot_ext_tail = 0;  // TailOf(dot_ext), against each name's tail
  bool any_base = false;
  std::string resume_upper, resume_host;  // the last name looked at
  // Its place in the listing, good while the listing's generation is the one
  // the search checked.
  bool resume_known = false;
  NameListing::const_iterator resume_it;
  bool walking = false;
  bool names_only = false;
  bool sole_spelling = false;  // no other name of the last match's case variants
  bool checked = false;        // the listing was checked at generation:
  uint64_t generation = 0;
  uint8_t mask = 0;
  // Set once the search has ended because its directory could not be found
  // (kPathNotFound) or read (kAccessDenied); 0 while nothing failed.
  int failed = 0;
  // The pattern counts from the current directory, and the working directory
  // lies on no drive (failed is then kPathNotFound).
  bool cwd_on_no_drive = false;
};

void DirSearchStart(const Text& pattern, uint8_t mask, DirSearch* search);
// The same search for a caller that needs the names alone: the entries are
// the same, but Attr may lack kAttrReadOnly.
void DirSearchStartNames(const Text& pattern, uint8_t mask, DirSearch* search);
// DirSearchStartNames for the name or pattern last (no "." or "..", no
// device) in the directory held open as dir_fd, found as host_dir: the
// directory is looked at through its descriptor alone, never by a path, and
// the descriptor must stay open while the search is used.
void DirSearchStartNamesAt(int dir_fd, const std::string& host_dir, std::string_view last,
                           uint8_t mask, DirSearch* search);
bool DirSearchNext(DirSearch* search, DirEntry* entry);

// The host entry that DirSearchNext has just delivered, for opening it without
// looking its name up again. False when nothing was delivered from the
// directory (no match, ".", "..", a device) or when another entry's name
// differs from it only in case, since the lookup of a path then decides.
struct FoundEntry {
  std::string_view host_dir;
  std::string_view host_name;
  std::string_view upper;  // the name as delivered
};
bool DirSearchFound(const DirSearch& search, FoundEntry* found);
// The host name of the entry that DirSearchNext has just delivered from the
// directory, whatever other spellings of it are there; empty when nothing
// was delivered from it.
std::string_view DirSearchHostName(const DirSearch& search);

// The three below give kDosOk, or kPathNotFound (noted) when the path counts
// from the current directory and the working directory lies on no drive;
// the run's own forms, which end the run then, are in
// platform/run/current_dir.h.

// *exists: whether DirSearch(path, 63) finds an entry.
int LookForFile(const Text& path, bool* exists);

// name unchanged, then joined to each directory of the ";"-separated list
// ("\" between unless the directory ends in ":" or "\"); into *found the
// first candidate that exists and is no directory, or the empty text.
int LookAlongPath(const Text& name, const Text& list, Text* found);

// The current directory of the current drive: "C:\MAIL", or "C:\" at the
// root.
int CurrentDirText(Text* dir);

#endif  // DOVRAKE_PLATFORM_DOS_DIR_SEARCH_H_
