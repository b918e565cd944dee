// The run's end for a working directory on no drive, and the services that
// lead there.
#include "platform/run/current_dir.h"

#include <string>

#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/failure_record.h"
#include "platform/run/console.h"
#include "platform/run/run_error.h"

// Turns a lookup that fails because of the working directory into the end of the run, so callers
// get back only usable results. The three lookups take any code but kDosOk as that failure and end
// through one shared function. Its console line takes the path from LastHostFailure, so the
// failure must be noted beforehand.
void EndRunCwdOnNoDrive() {
  std::string line = "*** ERROR:  The current directory " + LastHostFailure().host_path +
                     " lies on no drive (see DOVRAKE_DRIVE_C).";
  WriteLine(line);
  RunError(kPathNotFound, kSiteCwdOnNoDrive);
}

void EndRunIfCwdOnNoDrive(const HostPath& hp) {
  if (hp.cwd_on_no_drive)
    EndRunCwdOnNoDrive();
}

bool FileExists(const Text& path) {
  bool exists = false;
  if (LookForFile(path, &exists) != kDosOk)
    EndRunCwdOnNoDrive();
  return exists;
}

Text PathSearch(const Text& name, const Text& list) {
  Text found;
  if (LookAlongPath(name, list, &found) != kDosOk)
    EndRunCwdOnNoDrive();
  return found;
}

Text CurrentDir() {
  Text dir;
  if (CurrentDirText(&dir) != kDosOk)
    EndRunCwdOnNoDrive();
  return dir;
}
