// The local clock, as DOS gives the time of day and the date.
#ifndef DOVRAKE_PLATFORM_DOS_CLOCK_H_
#define DOVRAKE_PLATFORM_DOS_CLOCK_H_

#include <cstdint>

struct DosTime {
  uint8_t Hour, Minute, Second, Hundredths;
};
struct DosDate {
  uint16_t Year;
  uint8_t Month, Day;
};
void GetTime(DosTime* t);
void GetDate(DosDate* d);
// The time and the date of one reading of the clock (no midnight between
// them).
void GetTimeAndDate(DosTime* t, DosDate* d);

#endif  // DOVRAKE_PLATFORM_DOS_CLOCK_H_
