// The temporary file behind a NewFile: an unnamed file (O_TMPFILE) wherever
// the host allows one, else a hidden named file registered for removal on
// every way out of the run. The functions are for new_file.cc,
// new_file_dir.cc and shared_dir.cc; everyone else goes through new_file.h.
#ifndef DOVRAKE_PLATFORM_FILES_TEMP_FILE_H_
#define DOVRAKE_PLATFORM_FILES_TEMP_FILE_H_

#include <string>
#include <vector>

#include "platform/dos/dir_listing.h"
#include "platform/files/block_file.h"

// The file open as file; host_temp is the host path of a named one, empty
// for an unnamed one.
struct TempFile {
  BlockFile file;
  bool flushed = false;  // its bytes are on disk already: the commit needs no fsync
  // A C string: only the bytes up to its NUL count, so a new one sets only
  // the first (one is made for every message written).
  char host_temp[4096];
  TempFile() { host_temp[0] = '\0'; }
};

// False once the host has shown that it has no unnamed files, or cannot link
// one: from then on, for the rest of the run, only named ones are used.
bool UnnamedFilesUsable();

// What asking for an unnamed file in a directory came to.
enum class Unnamed { kOpened, kDirectoryGone, kNoneOnHost, kFailed };

// An unnamed file in the directory path, relative to dir_fd (AT_FDCWD for an
// absolute path): *fd on kOpened, else *err is the DOS error.
Unnamed OpenUnnamed(int dir_fd, const char* path, int* fd, int* err);

// A hidden named temporary file in host_dir, as nf->file and nf->host_temp.
// known, when given, is a DirChange for host_dir taken just before.
int OpenNamedTemp(const std::string& host_dir, const DirChange* known, TempFile* nf);

// Gives the unnamed file fd the name name in dir_fd (or AT_FDCWD for an
// absolute name); 0 or the errno.
int LinkUnnamed(int fd, int dir_fd, const char* name);

// A failed link of a complete file that a rename may still do (the file
// system cannot make hard links, or not of this file).
bool IsLinkFailureToRetryByRename(int err);

// Moves the bytes of an unnamed file that cannot be linked into a named
// temporary file in host_dir, flushed, and closes the unnamed one.
int ToNamedTemp(TempFile* nf, const std::string& host_dir);

// The one way a complete temporary file gets its name: name in the directory
// dir_fd (AT_FDCWD with an absolute host path), whose host path is host_dir,
// in one step that never replaces an entry, so a reader sees the whole file
// or none. An unnamed file is linked (linkat); one that the file system
// cannot link, and a named temporary file, are linked or renamed
// (RENAME_NOREPLACE) from a named temporary file in host_dir, which is then
// removed and forgotten by the exit registry. kDosOk, kFileExists when the
// name is taken, else a DOS error. The file stays open; flushing it first is
// the caller's.
int CommitTempAt(TempFile* nf, int dir_fd, const std::string& host_dir, const char* name);

// What the run has learnt of the host's unnamed files, one for the process:
// whether they can be had at all, and whether one is linked by its
// descriptor (AT_EMPTY_PATH, which the host may reserve to privileged
// processes) or through /proc/self/fd. Named here only so that a test can
// start it afresh.
struct TempFileModes {
  bool unnamed_usable = true;
  bool link_by_descriptor = true;
};
TempFileModes& RunTempFileModes();

// Removes the hidden temporary files that runs killed before they could
// remove them have left in the directory dir_fd: the regular files named
// .dovrake-PID-N.tmp or .dovrake-PID-rN.tmp whose process PID no longer
// runs on this host. A link of such a name, or a failed removal, is left.
// The host names removed go to *removed.
void RemoveDeadTempFiles(int dir_fd, std::vector<std::string>* removed);
// The same among names already read from the directory (those of the
// temporary files' form are judged; the others are passed over).
void RemoveDeadTempFilesNamed(int dir_fd, const std::vector<std::string>& names,
                              std::vector<std::string>* removed);

#endif  // DOVRAKE_PLATFORM_FILES_TEMP_FILE_H_
