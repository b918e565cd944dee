// The run's hold on the NetMail directory: from before the first message
// number is found until the run ends, no second run reads or fills it.
//
// Calling sequence: LockNetMail(netmail_dir) once, after the configuration is
// read and before anything looks at the NetMail directory. It returns when
// the lock is ours (or cannot be had at all); while another run holds it, one
// line says that this run waits.
#ifndef DOVRAKE_DRIVER_NETMAIL_LOCK_H_
#define DOVRAKE_DRIVER_NETMAIL_LOCK_H_

#include "text/text.h"

void LockNetMail(const DirText& netmail_dir);

#endif  // DOVRAKE_DRIVER_NETMAIL_LOCK_H_
