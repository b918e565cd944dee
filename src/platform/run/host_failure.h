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
// Calling sequence inside the platform layer: set errno to 0, make the
// operation, then pass its result and errno straight to NotePathFailure or
// NoteFileFailure, which return the result. RunError calls
// ReportHostFailure(code) after its line.
#ifndef DOVRAKE_PLATFORM_RUN_HOST_FAILURE_H_
#define DOVRAKE_PLATFORM_RUN_HOST_FAILURE_H_

#include <string>
#include <string_view>

#include "text/text.h"

struct HostFailure {
  int code = 0;  // the DOS error number returned; 0: nothing noted
  std::string op;
  std::string dos_path;   // empty where the DOS path is not known
  std::string host_path;  // empty where the host path is not known
  std::string reason;
};

// An operation on the file or directory that dos_path names.
int NotePathFailure(std::string_view op, const Text& dos_path, int code, int saved_errno);
// An operation on an open file (a read, a write, a close).
int NoteFileFailure(std::string_view op, int fd, int code, int saved_errno);
// A failure noted with all its parts given.
void NoteHostFailure(const HostFailure& failure);

const HostFailure& LastHostFailure();

// "OP DOS (HOST): REASON".
std::string HostFailureLine(const HostFailure& failure);

// The line on standard error for the run-time error code: the noted failure
// when it is the one that gave code (error 103, file not open, is what a
// failed open leaves, so it takes any failure noted).
void ReportHostFailure(int code);

#endif  // DOVRAKE_PLATFORM_RUN_HOST_FAILURE_H_
