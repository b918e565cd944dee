// Busy flags of the outbound: taking a node's flag, judging another
// program's flag, and giving ours back.
#include "commands/busy_flag.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/files/block_file.h"
#include "platform/files/flag_file.h"
#include "platform/files/new_file.h"
#include "platform/files/process.h"
#include "platform/files/shared_dir.h"
#include "platform/run/code_sites.h"
#include "platform/run/run_control.h"
#include "platform/run/run_error.h"

namespace {

// How many times a flag that vanishes between the failed create and the
// look at its contents is tried again before the node counts as busy.
constexpr int kCreateAttempts = 3;

enum FlagState { kFlagGone, kFlagLive, kFlagStale, kFlagStuck };

bool IsGone(int rc) {
  return rc == kFileNotFound || rc == kPathNotFound;
}

// The process id on the flag's first line (up to its CR, within the bytes
// read): blanks, decimal digits, and nothing after them but blanks and LFs.
// False when the flag holds no such line (many mailers leave their flags
// empty).
bool FlagPid(const FlagFile& flag, uint32_t* pid) {
  std::string_view s(flag.head, flag.head_size);
  const std::size_t end = s.find_first_of("\r\x1A");
  if (end != std::string_view::npos)
    s = s.substr(0, end);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ')
    ++i;
  uint64_t value = 0;
  std::size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    value = value * 10 + static_cast<uint64_t>(s[i] - '0');
    if (value > 0xFFFFFFFFu)
      return false;
  }
  for (; i < s.size(); ++i) {
    if (s[i] != ' ' && s[i] != '\n')
      return false;
  }
  if (digits == 0 || value == 0)
    return false;
  *pid = static_cast<uint32_t>(value);
  return true;
}

// A flag is stale when it was written before the host last started, is
// older than the limit, or names a process that no longer runs. A flag dated
// ahead of the clock by more than the margin has no age to go by (a clock
// set wrong, or a date planted to keep the node busy for years): only its
// process id tells, and one without a process id is stale.
FlagState JudgeFlag(const FlagFile& flag) {
  uint32_t pid = 0;
  const bool has_pid = FlagPid(flag, &pid);
  if (flag.age_seconds < -kFutureBusyFlagSeconds)
    return has_pid && ProcessIsRunning(pid) ? kFlagLive : kFlagStale;
  if (flag.before_boot || flag.age_seconds > kStaleBusyFlagSeconds)
    return kFlagStale;
  if (!has_pid)
    return kFlagLive;
  return ProcessIsRunning(pid) ? kFlagLive : kFlagStale;
}

// Looks at the flag that holds the name and, when it is stale, removes it
// under a claim that only one run can have. A flag that is no regular file
// (a link, a FIFO, a device) is never read or removed: it counts as live.
FlagState ClearStaleFlag(NewFileDir* dir, const Text& flag_name) {
  FlagFile flag;
  int rc = FlagOpenIn(*dir, flag_name, &flag);
  if (IsGone(rc))
    return kFlagGone;
  if (rc != kDosOk)
    return kFlagLive;
  FlagState state = JudgeFlag(flag);
  if (state == kFlagStale) {
    // Erased only under the claim, and only while the name still holds the
    // flag judged: a run that judged it at the same moment finds it claimed
    // or gone, and then meets our new flag.
    rc = FlagClaimIn(*dir, &flag);
    if (IsGone(rc)) {
      state = kFlagGone;  // taken over or released meanwhile: look again
    } else if (rc != kDosOk) {
      state = kFlagLive;  // another run is taking it over
    } else {
      rc = FlagEraseIn(dir, flag);
      if (rc != kDosOk && !IsGone(rc))
        state = kFlagStuck;  // stale, but the host keeps it there
    }
  }
  FlagClose(&flag);
  return state;
}

// Our process id as one line: decimal digits, CR, LF.
std::size_t PidLine(char line[14]) {
  char digits[12];
  std::size_t n = 0;
  uint32_t pid = CurrentProcessId();
  do {
    digits[n++] = static_cast<char>('0' + pid % 10);
    pid /= 10;
  } while (pid != 0);
  std::size_t len = 0;
  while (n > 0)
    line[len++] = digits[--n];
  line[len++] = '\r';
  line[len++] = '\n';
  return len;
}

}  // namespace

bool FindHeldBusyFlag(const NewFileDir& dir, Text* flag_name) {
  static const Text kFlags("*.BSY");
  std::vector<std::string> hosts;
  ListSharedNames(dir, kFlags, &hosts);
  for (const std::string& host : hosts) {
    const SharedName name = SharedNameOfHost(host);
    FlagFile flag;
    const int rc = FlagOpenIn(dir, name.dos, &flag);
    if (IsGone(rc))
      continue;  // released since the listing
    // One that cannot be read, or is no regular file, is never stale.
    const bool live = rc != kDosOk || JudgeFlag(flag) == kFlagLive;
    FlagClose(&flag);
    if (live) {
      *flag_name = name.dos;
      return true;
    }
  }
  return false;
}

BusyFlagResult AcquireBusyFlag(NewFileDir* dir, const Text& flag_name) {
  // 1. The complete flag, with no name yet; the commit in step 2 is the
  //    exclusive create (see busy_flag.h).
  NewFile nf;
  int rc = NewFileBeginIn(dir, &nf);
  if (rc != kDosOk)
    return kBusyFlagFailed;
  char line[14];
  rc = BlockWrite(&nf.file, line, PidLine(line));
  if (rc != kDosOk) {
    NewFileAbandon(&nf);
    return kBusyFlagFailed;
  }

  // 2. Named, or judged when the name is taken: a stale flag is erased and
  //    the commit tried again.
  bool took_over = false;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    // A Ctrl-Break between naming the flag and registering it would leave
    // our flag behind.
    HoldBreak();
    rc = CommitOwnedFile(dir, &nf, flag_name);
    if (rc == kDosOk) {
      ReleaseBreak();
      return took_over ? kBusyFlagTakenOver : kBusyFlagAcquired;
    }
    ReleaseBreak();
    if (rc != kFileExists) {
      NewFileAbandon(&nf);
      return kBusyFlagFailed;
    }

    switch (ClearStaleFlag(dir, flag_name)) {
      case kFlagGone:
        break;  // its owner just finished: try again
      case kFlagLive:
        NewFileAbandon(&nf);
        return kBusyFlagHeld;
      case kFlagStuck:
        NewFileAbandon(&nf);
        return kBusyFlagStuck;
      case kFlagStale:
        took_over = true;
        break;
    }
  }
  NewFileAbandon(&nf);
  return kBusyFlagHeld;
}

void ReleaseBusyFlag(NewFileDir* dir, const Text& flag_name) {
  const int rc = EraseOwnedFile(dir, flag_name);
  // Already gone is fine: the flag is no longer there to keep others out.
  if (rc != kDosOk && !IsGone(rc))
    RunError(rc, kSiteBusyRelease);
}
