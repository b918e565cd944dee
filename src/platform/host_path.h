// DOS paths on the host: drives, the current directory, and the lookup of
// each component without regard to case.
//
// A DOS path is cut to 79 characters, split at "\" and "/", started at the
// root of its drive (a leading separator) or at the drive's current
// directory, and walked component by component: "." stays, ".." goes up but
// never above the drive's root, and every other component names the host
// entry of exactly that name or else the first one (in byte order) equal to
// it when both are upper-cased. An empty component names nothing.
//
// Lookups go through a per-directory listing, kept while the directory's
// (device, inode, modification time) stays the same and updated in place for
// the names this program creates and removes. Where the walk has just looked
// at the directory, a listing that is still current answers the last
// component without a further system call (a name found there is checked to
// be still there); elsewhere the exact and the upper-cased name are tried
// first, so a directory is read whole only when neither is there. Asking
// whether a name is taken thus costs a system call or two however large the
// directory is.
#ifndef DOVRAKE_PLATFORM_HOST_PATH_H_
#define DOVRAKE_PLATFORM_HOST_PATH_H_

#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_listing.h"
#include "text/text.h"

enum class Device : char { kNone = 0, kCon, kNul };

struct HostPath {
  std::string dir;       // host directory that holds the entry
  std::string name;      // host name of the last component; empty: the path is dir itself
  std::string dos_last;  // the last component as the DOS path gave it
  bool exists = false;   // an entry of that name (a link included) is there
  Device device = Device::kNone;  // the last component is CON or NUL
  bool dot_entry_exists = false;  // the last component is "." or ".." below a root
  // What the walk saw of dir when it looked at it (in the same call), so that
  // the listing need not be checked by a second look.
  bool dir_stat_known = false;
  struct stat dir_stat = {};
  // The lstat of the entry, when it exists.
  bool entry_stat_known = false;
  struct stat entry_stat = {};

  std::string Full() const;
};

enum class Resolve {
  kExisting,   // the last component is looked up; a missing one keeps its name as given
  kCreate,     // the same, and a missing name gets the configured case for a new file
  kSearch,     // the last component is left as a pattern, not looked up
  kDirectory,  // the path names a directory; a trailing separator or a root is allowed
};

// 0 with *out filled when every directory on the way exists (the last
// component may be missing: see out->exists); kPathNotFound when the drive
// or a directory on the way is missing; kFileNotFound for an empty last
// component. A relative path when the host working directory lies on no
// drive ends the run, as CurrentDir does.
int ResolveDosPath(const Text& path, Resolve purpose, HostPath* out);

// Resolves path for a file that must be new: a device or a name that an
// entry already holds in any case (a dangling link included) is refused,
// with kAccessDenied or kFileExists, so 12.MSG never joins 12.msg.
int ResolveNewName(const Text& path, HostPath* out);

// ResolveDosPath(path, Resolve::kDirectory, out) for a directory that the
// program writes many files into: an absolute path (drive and root) found
// before is taken as it was found then, without a look at the directory.
// *remembered tells which; a caller whose use of out->dir then fails calls
// ForgetDirectory (which forgets every directory remembered) and resolves
// afresh.
int ResolveDirectoryRemembered(const Text& path, HostPath* out, bool* remembered);
void ForgetDirectory();

// The DOS form of an absolute host path on the drive whose root holds it
// (longest root wins): "C:\MAIL", "C:\". False when it lies on no drive.
bool HostToDos(const std::string& host, std::string* dos);

// ASCII upper case of a host name, the form every DOS name is compared in.
std::string UpperName(std::string_view name);

std::string JoinHost(const std::string& dir, std::string_view name);

// The host entry of dir equal to name without regard to case. dir_stat,
// when given, is what a stat of dir has just shown; entry_lstat, when given,
// receives the lstat of the entry found.
bool LookupEntry(const std::string& dir, std::string_view name, std::string* host_name,
                 const struct stat* dir_stat = nullptr,
                 struct stat* entry_lstat = nullptr);

// Every entry of dir but "." and "..", sorted by upper-cased name (then host
// name). Null when dir cannot be read. Valid until the next call into this
// module. dir_stat, when given, is a stat of dir just made, used instead of a
// new one to tell whether the listing kept is still current.
const NameListing* ListDirectory(const std::string& dir,
                                 const struct stat* dir_stat = nullptr);

// The listing kept for dir, unchecked: for a search that has checked it and
// sees ListingGeneration unchanged since, which means that no listing has
// been read, changed or dropped in between.
const NameListing* KeptListing(const std::string& dir);
uint64_t ListingGeneration();

// Keeping the listing right when this program changes a directory: take the
// token before the change, and report the change with it afterwards.
struct DirChange {
  std::string dir;
  bool listing_current = false;
};
DirChange BeginDirChange(const std::string& dir);
// The same for hp.dir, using what the walk saw of it when it can.
DirChange BeginDirChange(const HostPath& hp);
void NoteNameAdded(const DirChange& change, const std::string& host_name,
                   EntryKind kind = EntryKind::kFile);
void NoteNameRemoved(const DirChange& change, const std::string& host_name);

// Drops the listing kept for dir, so that the next lookup there reads the
// directory again: for a caller that changes dir without reporting each
// change.
void ForgetListing(const std::string& dir);

// The host name of a new file named name: as given, or in lower case when
// DOVRAKE_NAME_CASE says so.
std::string NewHostName(std::string_view dos_name);

// The clear line and run-time error 3 for a working directory on no drive.
[[noreturn]] void EndRunCwdOnNoDrive(const std::string& cwd);

void ResetHostPathForTesting();

#endif  // DOVRAKE_PLATFORM_HOST_PATH_H_
