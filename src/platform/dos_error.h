// The error numbers of the DOS services and the run-time error report.
//
// Operations whose result the caller tests return one of these numbers (0 for
// success) and print nothing. A caller that does not handle a failure passes
// the number to RunError, which ends the run with the report
// "Runtime error NNN at SSSS:OOOO." and the number as exit code. The location
// is a fixed value chosen per call site, so a report tells where it came from.
#ifndef DOVRAKE_PLATFORM_DOS_ERROR_H_
#define DOVRAKE_PLATFORM_DOS_ERROR_H_

#include <cstdint>

enum DosError : int {
  kDosOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kFileExists = 80,  // a new name is already taken; never reported as a run-time error
  kDiskReadError = 100,   // fewer bytes read than asked
  kDiskWriteError = 101,  // fewer bytes written than asked
  kFileNotOpen = 103,
};

// A code location for the report: segment in the high, offset in the low 16 bits.
constexpr uint32_t CodeSite(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 16) | offset;
}

// Ends the run: prints "Runtime error NNN at SSSS:OOOO." and exits with code.
[[noreturn]] void RunError(int code, uint32_t site);

#endif  // DOVRAKE_PLATFORM_DOS_ERROR_H_
