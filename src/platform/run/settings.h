// The run's settings from the environment, read once at start: the drives
// (DOVRAKE_DRIVE_A to DOVRAKE_DRIVE_Z), the case of new names
// (DOVRAKE_NAME_CASE=lower) and the exit status (DOVRAKE_EXIT_STATUS=strict).
// This is the one place that reads the environment; the rest of the
// program gets what it needs from the record or from GetEnvVar.
//
// Calling sequence: main reads the record with ReadSettings and hands it to
// InitPlatform (run_control.h) before any other service.
#ifndef DOVRAKE_PLATFORM_RUN_SETTINGS_H_
#define DOVRAKE_PLATFORM_RUN_SETTINGS_H_

#include "platform/dos/drive_table.h"
#include "text/text.h"

struct Settings {
  DosSetup dos;                     // the drives' roots, the case of new names
  bool strict_exit_status = false;  // every stop exits with its kind's status
};

Settings ReadSettings();

// The value of a variable as a DOS program sees it, at most 255 characters;
// empty when not set. PATH comes in DOS form: each directory as the DOS
// path that names it on the run's drives, joined with ";".
Text GetEnvVar(const Text& name);

#endif  // DOVRAKE_PLATFORM_RUN_SETTINGS_H_
