// The services that count from the current directory, as the run uses them.
// A path without a drive and root counts from the current directory of the
// current drive, which is where the host working directory lies; when it
// lies on no drive the platform's path functions return kPathNotFound, and
// the run ends here: the line
//
//   *** ERROR:  The current directory /home/ftn lies on no drive (see DOVRAKE_DRIVE_C).
//
// then run-time error 3, whose report names the working directory on
// standard error.
#ifndef DOVRAKE_PLATFORM_RUN_CURRENT_DIR_H_
#define DOVRAKE_PLATFORM_RUN_CURRENT_DIR_H_

#include "platform/dos/host_path.h"
#include "text/text.h"

// Ends the run as above, for the working directory that the last noted
// failure names.
[[noreturn]] void EndRunCwdOnNoDrive();

// Ends the run as above when hp was resolved from a working directory on no
// drive; returns otherwise.
void EndRunIfCwdOnNoDrive(const HostPath& hp);

// True when DirSearch(path, 63) finds an entry.
bool FileExists(const Text& path);

// name unchanged, then joined to each directory of the ";"-separated list
// ("\" between unless the directory ends in ":" or "\"); the first candidate
// that exists and is no directory, or the empty text.
Text PathSearch(const Text& name, const Text& list);

// The current directory of the current drive: "C:\MAIL", or "C:\" at the
// root.
Text CurrentDir();

#endif  // DOVRAKE_PLATFORM_RUN_CURRENT_DIR_H_
