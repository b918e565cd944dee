// The run's hold on the NetMail directory: from before the first message
// number is found until the run ends, no second run reads or fills it.
//
// Calling sequence: LockNetMail(netmail_dir, wait_seconds) once, after the
// configuration is read and before anything looks at the NetMail directory.
// It returns when the lock is ours, or when no lock can be had at all (one
// warning on standard error says that runs are then not kept apart). While
// another program holds it, one line says that this run waits; when it
// still holds it after wait_seconds, the run stops with a line that names
// the directory and, where the host tells, the process that holds it.
#ifndef DOVRAKE_DRIVER_NETMAIL_LOCK_H_
#define DOVRAKE_DRIVER_NETMAIL_LOCK_H_

#include <cstdint>

#include "text/text.h"

void LockNetMail(const DirText& netmail_dir, int32_t wait_seconds);

#endif  // DOVRAKE_DRIVER_NETMAIL_LOCK_H_
