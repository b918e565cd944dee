// The last file operation that failed on the host, kept so that the run-time
// error report can say on standard error what failed and why:
//
//   open C:\NETMAIL\12.MSG (/srv/fido/netmail/12.MSG): Permission denied
//
// The file services note every failure they return, at the place where the
// host call failed, with the errno it left; where the layer itself refused
// (a read-only file, a directory, a link) the reason is what the entry is.
// kFileExists is an answer, not a failure, and is not noted.
//
// Calling sequence inside the platform layer: at the return where a host
// call failed, pass the DOS error and errno, still fresh, straight to
// NotePathFailure or NoteFileFailure, which return the DOS error; where the
// layer refused without a failed call, pass 0. A call that may fail without
// setting errno (the path walk, a write that takes no byte) is preceded by
// errno = 0, and errno passed after it. The run-time error report prints
// the noted failure after its line (run_error.h).
#ifndef DOVRAKE_PLATFORM_DOS_HOST_FAILURE_H_
#define DOVRAKE_PLATFORM_DOS_HOST_FAILURE_H_

#include <string>
#include <string_view>

#include "platform/dos/failure_record.h"
#include "text/text.h"

// An operation on the file or directory that dos_path names.
int NotePathFailure(std::string_view op, const Text& dos_path, int code, int saved_errno);
// An operation on an open file (a read, a write, a close).
int NoteFileFailure(std::string_view op, int fd, int code, int saved_errno);
// The host path that the DOS path names, for a report: the entry found, or,
// where a directory on the way is missing, the deepest directory that exists
// with the rest of the path as given. Empty when it lies on no drive.
std::string HostPathForReport(const Text& dos_path);

#endif  // DOVRAKE_PLATFORM_DOS_HOST_FAILURE_H_
