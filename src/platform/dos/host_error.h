// The DOS error number for a failed host call.
#ifndef DOVRAKE_PLATFORM_DOS_HOST_ERROR_H_
#define DOVRAKE_PLATFORM_DOS_HOST_ERROR_H_

#include <cerrno>

#include "platform/dos/dos_error.h"

// ENOENT is a missing file, a missing or non-directory component a missing
// path; no descriptor left is "too many open files"; refusals of every kind are "access
// denied", and so is anything else, since no other DOS number fits an open or erase that
// the host refused.
inline int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      return kAccessDenied;
  }
}

#endif  // DOVRAKE_PLATFORM_DOS_HOST_ERROR_H_
