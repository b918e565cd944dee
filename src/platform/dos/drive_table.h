// The DOS drives on the host: drive X: is the host directory that the run's
// settings name for it (DOVRAKE_DRIVE_X; C: is "/" when unset), set up once
// at start by SetUpDrives. The current drive is the one whose root holds the host working
// directory (the longest root wins), and the current directory of that drive
// is the rest of the working directory; no other drive has one below its
// root.
#ifndef DOVRAKE_PLATFORM_DOS_DRIVE_TABLE_H_
#define DOVRAKE_PLATFORM_DOS_DRIVE_TABLE_H_

#include <string>
#include <vector>

// The DOS machine as the run's settings set it up: each drive's host root as
// its variable gives it (empty: no such drive), and whether a new file gets
// its host name in lower case (DOVRAKE_NAME_CASE=lower).
struct DosSetup {
  std::string drive_roots[26];
  bool lower_case_names = false;
};

// One drive: its root both as written (normalized) and with links resolved,
// since the working directory always comes with links resolved.
struct Drive {
  bool exists = false;
  std::string root;
  std::string real_root;
};

// An absolute host path without ".", "..", doubled or trailing slashes:
// the form drive roots are compared in. A relative one is taken from the
// working directory; "" when that cannot be read.
std::string NormalizeHost(const std::string& path);

// Makes the drives of setup the run's drives, and keeps its name case.
void SetUpDrives(const DosSetup& setup);

// Drive index (0 for A: to 25 for Z:).
const Drive& GetDrive(int index);

// Whether new files get lower-case host names.
bool LowerCaseNames();

// Into *parts the host names below the root of the current drive, and that
// drive, where *drive is -1 on the way in; else the names below the root of
// drive *drive, which are none unless it is the current drive. kPathNotFound
// when *drive is -1 and the working directory lies on no drive (or cannot be
// read): the failure is noted (host_failure.h) with the op "current
// directory" and the working directory as its host path, for the caller
// that ends the run.
int CurrentDirParts(int* drive, std::vector<std::string>* parts);

// The DOS form of an absolute host path on the drive whose root holds it
// (longest root wins): "C:\MAIL", "C:\". False when it lies on no drive.
bool HostToDos(const std::string& host, std::string* dos);

// Notes the working directory cwd (as the host gave it, or a word in
// brackets when it has none) as lying on no drive, and returns
// kPathNotFound.
int NoteCwdOnNoDrive(const std::string& cwd);

// The table as this run has seen it, one for the process. Named here only so
// that a test can start it afresh.
struct DriveTable {
  Drive drives[26];
  bool lower_case_names = false;
};
DriveTable& RunDriveTable();

#endif  // DOVRAKE_PLATFORM_DOS_DRIVE_TABLE_H_
