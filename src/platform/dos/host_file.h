// Host paths written by Unix tools into flow files and typed in a Linux
// shell, and the host paths a tosser on this host needs in a subject.
//
// DosPathOfHostFile(path, &dos): "/srv/fido/out/0118f005.su0" names a file
// that a DOS mailer knows as "C:\SRV\FIDO\OUT\0118F005.SU0" (with C:
// unmapped, or mapped to a directory that holds it). The file is the one
// the kernel opens: its directories are resolved as the kernel resolves
// them, links and ".." included ("/R/OUT/NL/../X.Z52" with NL a link to
// FILES/NL names /R/FILES/X.Z52); the path as written is used only when it
// names that very file. The last name stays, so a link is named where it
// lies.
//   kNotHostFile  path does not begin with "/", or names no existing
//                 regular file on the host: the caller treats it as the DOS
//                 path it may be, as before ("/OUT/X.SU0" on the current
//                 drive).
//   kDosPath      *dos is the DOS path of that file: the drive whose root
//                 holds it (longest root first), then the rest of the path
//                 upper-cased, with "\" between the components.
//   kOnNoDrive    the file exists but lies on no drive, so no DOS path can
//                 name it.
//
// HostPathOfDosPath(dos, &host): the host path of the file a DOS path
// names, spelled as the host has it on disk, for a reader on this host
// ("C:\FILES\A.ZIP" with files/a.zip on disk: "/srv/fido/files/a.zip"). The
// walk is that of every DOS path (host_path.h); for a file that does not
// exist, the directories that exist are spelled as on disk and the rest as
// written, with "/" for "\". A path longer than 79 characters, which the
// walk would cut, is given back as written. False when the path's drive does
// not exist.
//
// HostAbsolute(path): a relative host path ("files/a.zip", "../pub/x.zip")
// made absolute from the working directory, its directories resolved as the
// kernel resolves them; as joined when they cannot be.
//
// HostDirDosPath(dir, &dos): the DOS path of a host directory named in the
// configuration: the path as written when a drive holds it, else with its
// links resolved. False when it lies on no drive.
//
// Nothing is printed and nothing changes on disk.
#ifndef DOVRAKE_PLATFORM_DOS_HOST_FILE_H_
#define DOVRAKE_PLATFORM_DOS_HOST_FILE_H_

#include <string>

#include "text/text.h"

enum class HostFile { kNotHostFile, kDosPath, kOnNoDrive };

HostFile DosPathOfHostFile(const Text& path, Text* dos);

bool HostPathOfDosPath(const Text& dos, std::string* host);

std::string HostAbsolute(const Text& path);

bool HostDirDosPath(const Text& dir, Text* dos);

// The file a DOS path or a host path names, as the kernel resolves it to
// the end (every link and ".." resolved): two paths name one file when they
// give the same. "" when it does not exist.
std::string RealPathOfDos(const Text& dos);
std::string RealPathOfHost(const Text& host);

// True when path names an existing regular file, as the host opens it.
bool HostRegularFileExists(const Text& path);

// The DOVRAKE_DRIVE_<letter> a sysop can set for a directory on no drive:
// the first letter from D on whose variable is not set ('\0': none is left).
char FreeDriveLetter();

#endif  // DOVRAKE_PLATFORM_DOS_HOST_FILE_H_
