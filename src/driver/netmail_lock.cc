// Waiting for the NetMail directory when another run holds it.
#include "driver/netmail_lock.h"

#include "platform/files/dir_lock.h"
#include "platform/run/console.h"
#include "text/text.h"

void LockNetMail(const DirText& netmail_dir) {
  const Text dir(netmail_dir);
  if (DirLockTry(dir) != kDirLockBusy)
    return;
  Text line("Waiting for another run to release ");
  line.Append(dir);
  line.Append("...");
  WriteLine(line.view());
  DirLockWait();
}
