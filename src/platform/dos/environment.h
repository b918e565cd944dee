// Environment variables and the clock.
#ifndef DOVRAKE_PLATFORM_DOS_ENVIRONMENT_H_
#define DOVRAKE_PLATFORM_DOS_ENVIRONMENT_H_

#include <cstdint>

#include "text/text.h"

// The value, at most 255 characters; empty when not set. PATH comes in DOS
// form: each directory as the DOS path that names it, joined with ";".
Text GetEnvVar(const Text& name);

struct DosTime {
  uint8_t Hour, Minute, Second, Hundredths;
};
struct DosDate {
  uint16_t Year;
  uint8_t Month, Day;
};
void GetTime(DosTime* t);
void GetDate(DosDate* d);

#endif  // DOVRAKE_PLATFORM_DOS_ENVIRONMENT_H_
