// The DOS drives on the host: drive X: is the host directory named by
// DOVRAKE_DRIVE_X (C: is "/" when unset), read again whenever the variable
// changes. The current drive is the one whose root holds the host working
// directory (the longest root wins), and the current directory of that drive
// is the rest of the working directory; no other drive has one below its
// root.
#ifndef DOVRAKE_PLATFORM_DOS_DRIVE_TABLE_H_
#define DOVRAKE_PLATFORM_DOS_DRIVE_TABLE_H_

#include <string>
#include <vector>

// One drive: the value of its variable as last seen, and its root both as
// written (normalized) and with links resolved, since the working directory
// always comes with links resolved.
struct Drive {
  bool seen = false;
  bool exists = false;
  std::string env_value;
  std::string root;
  std::string real_root;
};

// An absolute host path without ".", "..", doubled or trailing slashes:
// the form drive roots are compared in. A relative one is taken from the
// working directory; "" when that cannot be read.
std::string NormalizeHost(const std::string& path);

// Drive index (0 for A: to 25 for Z:), as its variable now says.
const Drive& GetDrive(int index);

// The host names below the root of the current drive, and that drive, where
// *drive is -1 on the way in; else the names below the root of drive
// *drive, which are none unless it is the current drive. Ends the run with
// EndRunCwdOnNoDrive when *drive is -1 and the working directory lies on no
// drive.
std::vector<std::string> CurrentDirParts(int* drive);

// The DOS form of an absolute host path on the drive whose root holds it
// (longest root wins): "C:\MAIL", "C:\". False when it lies on no drive.
bool HostToDos(const std::string& host, std::string* dos);

// The clear line and run-time error 3 for a working directory on no drive.
[[noreturn]] void EndRunCwdOnNoDrive(const std::string& cwd);

// The table as this run has seen it, one for the process. Named here only so
// that a test can start it afresh.
struct DriveTable {
  Drive drives[26];
};
DriveTable& RunDriveTable();

#endif  // DOVRAKE_PLATFORM_DOS_DRIVE_TABLE_H_
