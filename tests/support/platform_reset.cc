// The platform's run state, put back as a fresh run finds it. Only the tests
// link this file.
#include "support/platform_reset.h"

#include <unistd.h>

#include "platform/dos/dir_listing.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/remembered_dir.h"
#include "platform/files/dir_lock.h"
#include "platform/files/temp_file.h"
#include "platform/files/text_file.h"
#include "platform/run/exit_cleanup.h"
#include "platform/run/exit_status.h"
#include "platform/run/run_control.h"
#include "platform/run/run_log.h"
#include "platform/run/settings.h"

void ResetPlatformForTesting() {
  RememberedDirectories& remembered = RunRememberedDirectories();
  for (RememberedDirectory& r : remembered.slots)
    r = RememberedDirectory();
  remembered.next = 0;
  ListingCache& listings = RunListingCache();
  listings.listings.clear();
  ++listings.generation;
  // The settings as the environment now gives them, as InitPlatform takes
  // them at the start of a run.
  const Settings settings = ReadSettings();
  SetUpDrives(settings.dos);
  SetStrictExitStatus(settings.strict_exit_status);
  // The terminal, when changed, is restored by the run's way out.
  ConsoleInput& in = RunConsoleInput();
  in.pos = in.end = 0;
  in.at_end = false;
  in.line_start = true;
  RunLog& log = RunLogOfRun();
  if (log.fd >= 0)
    close(log.fd);
  log = RunLog();
  NoteHostFailure(HostFailure());
  RunTempFileModes() = TempFileModes();
  DirLockRelease();
  ForgetAllOnExit();
  ClearHeldBreak();
}
