// Busy flags of the outbound: taking a node's flag, judging another
// program's flag, and giving ours back.
#include "commands/busy_flag.h"

#include <string_view>

#include "platform/block_file.h"
#include "platform/dos_error.h"
#include "platform/new_file.h"
#include "platform/process.h"
#include "platform/run_control.h"
#include "platform/text_file.h"
#include "text/text_utils.h"

namespace {

constexpr uint32_t kSiteCreate = CodeSite(0x4110, 0x0032);
constexpr uint32_t kSiteWrite = CodeSite(0x4110, 0x0058);
constexpr uint32_t kSiteCommit = CodeSite(0x4110, 0x0061);
constexpr uint32_t kSiteRelease = CodeSite(0x4110, 0x00A7);

// How many times a flag that vanishes between the failed create and the
// look at its contents is tried again before the node counts as busy.
constexpr int kCreateAttempts = 3;

enum FlagState { kFlagGone, kFlagLive, kFlagStale };

bool IsGone(int rc) {
  return rc == kFileNotFound || rc == kPathNotFound;
}

// The process id on the flag's first line: blanks, decimal digits, and
// nothing after them but blanks and line ends. False when the flag holds no
// such line (many mailers leave their flags empty); *gone when it vanished.
bool ReadFlagPid(const Text& path, uint32_t* pid, bool* gone) {
  *gone = false;
  TextFile f;
  int rc = TextOpenRead(path, &f);
  if (rc != kDosOk) {
    *gone = IsGone(rc);
    return false;
  }
  Text line;
  bool eof = true;
  if (TextEof(&f, &eof) != kDosOk || eof || TextReadLine(&f, &line) != kDosOk) {
    TextClose(&f);
    return false;
  }
  TextClose(&f);

  std::string_view s = line.view();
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

// A flag is stale when it is older than the limit or names a process that
// no longer runs. A flag whose age cannot be read is left to its owner.
FlagState JudgeFlag(const Text& path) {
  int32_t age = 0;
  int rc = FileAgeSeconds(path, &age);
  if (IsGone(rc))
    return kFlagGone;
  if (rc != kDosOk)
    return kFlagLive;
  if (age > kStaleBusyFlagSeconds)
    return kFlagStale;

  uint32_t pid = 0;
  bool gone = false;
  if (!ReadFlagPid(path, &pid, &gone))
    return gone ? kFlagGone : kFlagLive;
  return ProcessIsRunning(pid) ? kFlagLive : kFlagStale;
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

// The directory part of a path: everything before its last "\".
Text DirOf(const Text& path) {
  const uint8_t slash = LastPos('\\', path);
  return slash == 0 ? Text() : LeftStr(static_cast<uint8_t>(slash - 1), path);
}

}  // namespace

BusyFlagResult AcquireBusyFlag(const Text& flag_path) {
  // 1. The complete flag, under a hidden name; the commit in step 2 is the
  //    exclusive create (see busy_flag.h).
  NewFile nf;
  int rc = NewFileBegin(DirOf(flag_path), &nf);
  if (rc != kDosOk)
    RunError(rc, kSiteCreate);
  char line[14];
  rc = BlockWrite(&nf.file, line, PidLine(line));
  if (rc != kDosOk)
    RunError(rc, kSiteWrite);

  // 2. Named, or judged when the name is taken: a stale flag is erased and
  //    the commit tried again.
  bool took_over = false;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    // A Ctrl-Break between naming the flag and registering it would leave
    // our flag behind.
    HoldBreak();
    rc = NewFileCommitErasedOnExit(&nf, flag_path);
    if (rc == kDosOk) {
      ReleaseBreak();
      return took_over ? kBusyFlagTakenOver : kBusyFlagAcquired;
    }
    ReleaseBreak();
    if (rc != kFileExists)
      RunError(rc, kSiteCommit);

    switch (JudgeFlag(flag_path)) {
      case kFlagGone:
        break;  // its owner just finished: try again
      case kFlagLive:
        NewFileAbandon(&nf);
        return kBusyFlagHeld;
      case kFlagStale:
        // Erased and made anew rather than written into: the commit decides
        // between two programs that judge the same flag at once.
        rc = EraseFile(flag_path);
        if (rc == kDosOk) {
          took_over = true;
        } else if (!IsGone(rc)) {
          NewFileAbandon(&nf);
          return kBusyFlagHeld;  // a flag we cannot remove stays its owner's
        }
        break;
    }
  }
  NewFileAbandon(&nf);
  return kBusyFlagHeld;
}

void ReleaseBusyFlag(const Text& flag_path) {
  int rc = EraseFile(flag_path);
  // Already gone is fine: the flag is no longer there to keep others out.
  if (rc != kDosOk && !IsGone(rc))
    RunError(rc, kSiteRelease);
  // Erasing it has taken it off the files that the end of the run removes.
  if (rc != kDosOk)
    KeepOnExit(flag_path);
}
