// Waiting for the NetMail directory when another run holds it, for as long
// as LOCK_WAIT allows.
#include "driver/netmail_lock.h"

#include "platform/dos/failure_record.h"
#include "platform/files/dir_lock.h"
#include "platform/run/console.h"
#include "platform/run/diagnostic.h"
#include "platform/run/end_stop.h"
#include "text/text_utils.h"

namespace {

[[noreturn]] void StopStillLocked(const Text& dir, int32_t wait_seconds) {
  Text line("*** ERROR:  ");
  line.Append(dir);
  line.Append(" is still locked by ");
  // Zero means that no process can be named, and the line then says "another program".
  const uint32_t holder = DirLockHolder();
  if (holder != 0) {
    line.Append("process ");
    line.Append(IntToStr(static_cast<int32_t>(holder)));
  } else {
    line.Append("another program");
  }
  line.Append(" after ");
  line.Append(IntToStr(wait_seconds));
  line.Append(" second(s).");
  WriteEmptyLine();
  WriteLine(line.view());
  WriteEmptyLine();
  EndStop(StopKind::kLocked);
}

}  // namespace

// Tries once before any waiting, so a free directory costs no message; only the busy case leaves
// the switch for the wait below.
void LockNetMail(const DirText& netmail_dir, int32_t wait_seconds) {
  const Text dir(netmail_dir);
  switch (DirLockTry(dir)) {
    case kDirLockHeld:
      return;
    case kDirLockUnavailable:
      WriteDiagnostic(HostFailureLine(LastHostFailure()) +
                      "; runs at the same time are not kept apart");
      return;
    case kDirLockBusy:
      break;
  }
  // With a wait of 0 this line is left out, yet DirLockWait(0) is still asked, and a false from it
  // stops the run with "after 0 second(s)".
  if (wait_seconds > 0) {
    Text line("Waiting for another run to release ");
    line.Append(dir);
    line.Append("...");
    WriteLine(line.view());
  }
  // StopStillLocked does not return, so from here the caller goes on only when DirLockWait gave
  // true.
  if (!DirLockWait(wait_seconds))
    StopStillLocked(dir, wait_seconds);
}
