// The error numbers of the DOS services.
//
// Operations whose result the caller tests return one of these numbers (0 for
// success) and print nothing. A caller that does not handle a failure passes
// the number to RunError (run_error.h).
#ifndef DOVRAKE_PLATFORM_DOS_DOS_ERROR_H_
#define DOVRAKE_PLATFORM_DOS_DOS_ERROR_H_

enum DosError : int {
  kDosOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,  // the host has no descriptor left for the run
  kAccessDenied = 5,
  kNotEnoughMemory = 8,
  kFileExists = 80,  // a new name is already taken; never reported as a run-time error
  kDiskReadError = 100,   // fewer bytes read than asked
  kDiskWriteError = 101,  // fewer bytes written than asked
  kFileNotOpen = 103,
};

#endif  // DOVRAKE_PLATFORM_DOS_DOS_ERROR_H_
