// The exit status of a run that the program stops itself, and of a break.
//
// By default every stop exits with 0, as batch files written for DOS expect.
// With DOVRAKE_EXIT_STATUS=strict (a setting, set by InitPlatform) each kind of
// stop has a status of its own, from the sysexits range, so cron, systemd and
// shell scripts see the failure; a break exits with 128 + the signal. A
// completed run exits 0 and a run-time error with its number either way.
#ifndef DOVRAKE_PLATFORM_RUN_EXIT_STATUS_H_
#define DOVRAKE_PLATFORM_RUN_EXIT_STATUS_H_

#include <string_view>

// Each stop has a kind of its own, named on standard error; kinds of one
// sort share a status.
enum class StopKind {
  kUsage,              // parameters missing or too few             64
  kPathTooLong,        // a path that no subject holds whole        64
  kPathNotPlain,       // a blank or control byte in a path         64
  kInvalidAddress,     // an address that cannot be used            65
  kFileNotFound,       // configuration file, file to send, list    66
  kOnNoDrive,          // a host file that no drive holds           66
  kListUnreadable,     // BOMB.LST found but not readable           66
  kMissingDirectory,   // the NetMail or OutBound directory         72
  kNoFreeNumber,       // no message number left                    73
  kLocked,             // the NetMail directory held too long       75
  kKeywordsMissing,    // required keywords missing                 78
  kInvalidOwnAddress,  // PRIMARY_ZONE, ADDRESS or MSG_READER unusable 78
  kDirOnNoDrive,       // NETMAIL or OUTBOUND on no drive           78
  kInvalidLockWait,    // LOCK_WAIT no number of seconds            78
};

// The status of kind under the strict setting.
int StrictStopStatus(StopKind kind);
// What kind of stop it was, for the line on standard error.
const char* StopKindText(StopKind kind);

// Whether the value of DOVRAKE_EXIT_STATUS asks for strict statuses.
bool IsStrictSetting(std::string_view value);
// The run's mode, set once by InitPlatform from its settings; the break
// handler reads it too.
void SetStrictExitStatus(bool strict);
bool StrictExitStatus();

// The status of a completed run that left flow files for the sysop to see
// to (a busy node's do not count), when strict: EX_TEMPFAIL, since each is
// tried again on the next run. 0 without the setting.
constexpr int kPassedOverStatus = 75;

// The status of a run ended by signal: 255, or 128 + signal when strict.
int BreakExitStatus(int signal, bool strict);

#endif  // DOVRAKE_PLATFORM_RUN_EXIT_STATUS_H_
