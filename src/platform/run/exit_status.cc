// The exit status of stops and breaks, plain or strict.
#include "platform/run/exit_status.h"

#include <csignal>

namespace {

// Read by the break handler, so a plain flag set once at start.
volatile std::sig_atomic_t g_strict = 0;

}  // namespace

// No default case, so a compiler that checks enum switches can point out a kind added without a
// status. Every result is non-zero, which EndStop relies on: it leaves the status out of its line
// when it is 0.
int StrictStopStatus(StopKind kind) {
  switch (kind) {
    case StopKind::kUsage:
    case StopKind::kPathTooLong:
    case StopKind::kPathNotPlain:
      return 64;  // EX_USAGE
    case StopKind::kInvalidAddress:
      return 65;  // EX_DATAERR
    case StopKind::kFileNotFound:
    case StopKind::kOnNoDrive:
    case StopKind::kListUnreadable:
      return 66;  // EX_NOINPUT
    case StopKind::kMissingDirectory:
      return 72;  // EX_OSFILE
    case StopKind::kNoFreeNumber:
      return 73;  // EX_CANTCREAT
    case StopKind::kLocked:
      return 75;  // EX_TEMPFAIL: the next run may well get it
    case StopKind::kKeywordsMissing:
    case StopKind::kInvalidOwnAddress:
    case StopKind::kDirOnNoDrive:
    case StopKind::kInvalidLockWait:
      return 78;  // EX_CONFIG
  }
  return 1;
}

// Compares without regard to ASCII case and needs the whole value to match: "Strict" passes,
// "strict " with a trailing blank does not. The length test also keeps the index into kStrict
// within its six characters.
bool IsStrictSetting(std::string_view value) {
  if (value.size() != 6)
    return false;
  static constexpr std::string_view kStrict = "strict";
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kStrict[i])
      return false;
  }
  return true;
}

void SetStrictExitStatus(bool strict) {
  g_strict = strict ? 1 : 0;
}

// Only reads a sig_atomic_t, so the break handler can call it at any moment.
bool StrictExitStatus() {
  return g_strict != 0;
}

// When strict, SIGINT (2) gives 130 and SIGTERM (15) gives 143, as shells report them; otherwise
// the signal cannot be told from the status.
int BreakExitStatus(int signal, bool strict) {
  return strict ? 128 + signal : 255;
}

// The texts are literals that the caller must not free, worded to follow "the run stopped: " in
// EndStop.
const char* StopKindText(StopKind kind) {
  switch (kind) {
    case StopKind::kUsage:
      return "parameters missing";
    case StopKind::kPathTooLong:
      return "a path too long for a subject";
    case StopKind::kPathNotPlain:
      return "a blank or control character in a path";
    case StopKind::kInvalidAddress:
      return "an invalid address";
    case StopKind::kFileNotFound:
      return "a file not found";
    case StopKind::kOnNoDrive:
      return "a file on no drive";
    case StopKind::kListUnreadable:
      return "a list that cannot be read";
    case StopKind::kMissingDirectory:
      return "a directory that does not exist";
    case StopKind::kNoFreeNumber:
      return "no free message number";
    case StopKind::kLocked:
      return "the NetMail directory held by another program";
    case StopKind::kKeywordsMissing:
      return "keywords missing from the configuration file";
    case StopKind::kInvalidOwnAddress:
      return "an invalid PRIMARY_ZONE, ADDRESS or MSG_READER value";
    case StopKind::kDirOnNoDrive:
      return "a directory of the configuration file on no drive";
    case StopKind::kInvalidLockWait:
      return "an invalid LOCK_WAIT value in the configuration file";
  }
  // Keeps the result non-null for a value outside the enum, since EndStop appends it to a string.
  return "a stop";
}
