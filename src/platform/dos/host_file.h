// Host paths written by Unix tools into flow files and typed in a Linux
// shell: "/srv/fido/out/0118f005.su0" names a file that a DOS mailer knows
// as "C:\SRV\FIDO\OUT\0118F005.SU0" (with C: unmapped, or mapped to a
// directory that holds it).
//
// DosPathOfHostFile(path, &dos):
//   kNotHostFile  path does not begin with "/", or names no existing
//                 regular file on the host: the caller treats it as the DOS
//                 path it may be, as before ("/OUT/X.SU0" on the current
//                 drive).
//   kDosPath      *dos is the DOS path of that file: the drive whose root
//                 holds it (longest root first), then the rest of the path
//                 upper-cased, with "\" between the components.
//   kOnNoDrive    the file exists but lies on no drive, so no DOS path can
//                 name it.
// Nothing is printed and nothing changes on disk.
#ifndef DOVRAKE_PLATFORM_DOS_HOST_FILE_H_
#define DOVRAKE_PLATFORM_DOS_HOST_FILE_H_

#include "text/text.h"

enum class HostFile { kNotHostFile, kDosPath, kOnNoDrive };

HostFile DosPathOfHostFile(const Text& path, Text* dos);

#endif  // DOVRAKE_PLATFORM_DOS_HOST_FILE_H_
