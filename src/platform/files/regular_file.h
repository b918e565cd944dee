// Opening, to read it, a file that other programs may have put in its
// place: only a regular file, never through a link at its last component,
// never blocking on a FIFO or device, never taking a terminal as the
// controlling one.
#ifndef DOVRAKE_PLATFORM_FILES_REGULAR_FILE_H_
#define DOVRAKE_PLATFORM_FILES_REGULAR_FILE_H_

#include <sys/stat.h>

// name is relative to the directory dir_fd, or an absolute host path with
// AT_FDCWD. kDosOk with *fd open and *st what fstat says of it; otherwise
// nothing stays open: kAccessDenied for a link or anything but a regular
// file, kFileNotFound when the name is gone (ENOENT, ENOTDIR), else the DOS
// error of the host's errno, which is left as the host set it.
int OpenRegularAt(int dir_fd, const char* name, int* fd, struct stat* st);

#endif  // DOVRAKE_PLATFORM_FILES_REGULAR_FILE_H_
