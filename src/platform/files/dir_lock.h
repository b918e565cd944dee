// An exclusive lock on a directory, held for the rest of the run, so that
// two runs never fill or read one NetMail directory at the same time.
//
// Calling sequence:
//
//   if (DirLockTry(dir) == kDirLockBusy) {
//     ... say that the run waits ...
//     DirLockWait();
//   }
//
// The lock is advisory: it keeps out every program that asks for it (a
// second run of this program), not one that does not. The host drops it
// when the process ends, however it ends, so no lock outlives its run. A
// directory that cannot be locked at all (it cannot be opened, or its file
// system has no locks) gives kDirLockUnavailable, and the run goes on
// without the lock, as it always did before there was one.
#ifndef DOVRAKE_PLATFORM_FILES_DIR_LOCK_H_
#define DOVRAKE_PLATFORM_FILES_DIR_LOCK_H_

#include "text/text.h"

enum DirLockResult {
  kDirLockHeld,         // the lock is ours until the run ends
  kDirLockBusy,         // another run holds it; DirLockWait waits for it
  kDirLockUnavailable,  // no lock can be had; nothing is held
};

DirLockResult DirLockTry(const Text& dir);

// Waits until the lock that DirLockTry found busy is ours.
void DirLockWait();

// Gives the lock up (for a test that starts the run over; a run keeps it to
// the end).
void DirLockRelease();

#endif  // DOVRAKE_PLATFORM_FILES_DIR_LOCK_H_
