// An exclusive lock on a directory, held for the rest of the run, so that
// two runs never fill or read one NetMail directory at the same time.
//
// Calling sequence:
//
//   switch (DirLockTry(dir)) {
//     case kDirLockBusy:
//       ... say that the run waits ...
//       if (!DirLockWait(seconds)) {
//         ... DirLockHolder() names the process that holds it, if the host
//         tells; the run stops ...
//       }
//       break;
//     case kDirLockUnavailable:
//       ... warn (the failure is noted: LastHostFailure) and go on ...
//   }
//
// The lock is advisory: it keeps out every program that asks for it (a
// second run of this program), not one that does not. The host drops it
// when the process ends, however it ends, so no lock outlives its run. A
// directory that cannot be locked at all (it cannot be opened, or its file
// system has no locks) gives kDirLockUnavailable with the host's reason
// noted (host_failure.h), and the run goes on without the lock.
#ifndef DOVRAKE_PLATFORM_FILES_DIR_LOCK_H_
#define DOVRAKE_PLATFORM_FILES_DIR_LOCK_H_

#include <cstdint>

#include "text/text.h"

enum DirLockResult {
  kDirLockHeld,         // the lock is ours until the run ends
  kDirLockBusy,         // another program holds it; DirLockWait waits for it
  kDirLockUnavailable,  // no lock can be had; nothing is held
};

DirLockResult DirLockTry(const Text& dir);

// Waits at most seconds for the lock that DirLockTry found busy: true once
// it is ours, false when the time ran out first (at once for 0).
bool DirLockWait(int32_t seconds);

// The process id that holds the busy lock, as the host tells (on Linux,
// /proc/locks); 0 where it does not.
uint32_t DirLockHolder();

// Gives the lock up (for a test that starts the run over; a run keeps it to
// the end).
void DirLockRelease();

#endif  // DOVRAKE_PLATFORM_FILES_DIR_LOCK_H_
