// Waiting for the NetMail directory when another run holds it.
#include "driver/netmail_lock.h"

#include "config/config.h"
#include "platform/console.h"
#include "platform/dir_lock.h"
#include "text/text.h"

void LockNetMail() {
  const Text dir(g_config.NetMailDir);
  if (DirLockTry(dir) != kDirLockBusy)
    return;
  Text line("Waiting for another run to release ");
  line.Append(dir);
  line.Append("...");
  WriteLine(line.view());
  DirLockWait();
}
