// The last failure of a host call, as one record: what failed, on which
// DOS and host path, and why. The noting functions that fill it from a
// failed call are in host_failure.h; this record is apart from them so that
// the drive table, which they use, can note a failure of its own.
#ifndef DOVRAKE_PLATFORM_DOS_FAILURE_RECORD_H_
#define DOVRAKE_PLATFORM_DOS_FAILURE_RECORD_H_

#include <string>

struct HostFailure {
  int code = 0;  // the DOS error number returned; 0: nothing noted
  std::string op;
  std::string dos_path;   // empty where the DOS path is not known
  std::string host_path;  // empty where the host path is not known
  std::string reason;
};

// A failure noted with all its parts given.
void NoteHostFailure(const HostFailure& failure);

const HostFailure& LastHostFailure();

// "OP DOS (HOST): REASON".
std::string HostFailureLine(const HostFailure& failure);

// Whether the noted failure is the one that gave the run-time error code
// (error 103, file not open, is what a failed open leaves, so it takes any
// failure noted).
bool HostFailureGave(int code);

#endif  // DOVRAKE_PLATFORM_DOS_FAILURE_RECORD_H_
