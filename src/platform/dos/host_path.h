// DOS paths on the host: the walk of a path, component by component,
// without regard to case.
//
// A DOS path is cut to 79 characters, split at "\" and "/", started at the
// root of its drive (a leading separator) or at the drive's current
// directory, and walked component by component: "." stays, ".." goes up but
// never above the drive's root, and every other component names the host
// entry of exactly that name or else the first one (in byte order) equal to
// it when both are upper-cased. An empty component names nothing.
#ifndef DOVRAKE_PLATFORM_DOS_HOST_PATH_H_
#define DOVRAKE_PLATFORM_DOS_HOST_PATH_H_

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos/dir_listing.h"
#include "text/text.h"

// The longest DOS path; the rest of a longer one is cut off.
constexpr std::size_t kDosPathMax = 79;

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
  // The path counts from the current directory, and the working directory
  // lies on no drive (the result is then kPathNotFound, noted).
  bool cwd_on_no_drive = false;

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
// component. A path that counts from the current directory (or the current
// drive) while the host working directory lies on no drive gives
// kPathNotFound with out->cwd_on_no_drive set and the failure noted; the
// run ends on it through ResolvePathInRun (platform/run/current_dir.h).
int ResolveDosPath(const Text& path, Resolve purpose, HostPath* out);

// Resolves path for a file that must be new: a device or a name that an
// entry already holds in any case (a dangling link included) is refused,
// with kAccessDenied or kFileExists, so 12.MSG never joins 12.msg.
int ResolveNewName(const Text& path, HostPath* out);

// Resolves path for a file that must exist: a device, or a path that names
// no file, is refused with kAccessDenied; a missing name gives kFileNotFound.
int ResolveExistingName(const Text& path, HostPath* out);

// BeginDirChange for hp.dir, using what the walk saw of it when it can.
DirChange BeginDirChange(const HostPath& hp);

// The host name of a new file named name: as given, or in lower case when
// the run's settings say so (LowerCaseNames).
std::string NewHostName(std::string_view dos_name);

#endif  // DOVRAKE_PLATFORM_DOS_HOST_PATH_H_
