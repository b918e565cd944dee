// The local clock.
#include "platform/dos/clock.h"

#include <sys/time.h>
#include <time.h>

namespace {

void LocalNow(struct tm* tm, long* usec) {
  // Every message asks for the time and the date; the local time of a
  // second is worked out once.
  static time_t last_second = -1;
  static struct tm last_tm;
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  if (tv.tv_sec != last_second) {
    time_t t = tv.tv_sec;
    localtime_r(&t, &last_tm);
    last_second = tv.tv_sec;
  }
  *tm = last_tm;
  *usec = tv.tv_usec;
}

void TimeOf(const struct tm& tm, long usec, DosTime* t) {
  t->Hour = static_cast<uint8_t>(tm.tm_hour);
  t->Minute = static_cast<uint8_t>(tm.tm_min);
  t->Second = static_cast<uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  t->Hundredths = static_cast<uint8_t>(usec / 10000);
}

void DateOf(const struct tm& tm, DosDate* d) {
  d->Year = static_cast<uint16_t>(tm.tm_year + 1900);
  d->Month = static_cast<uint8_t>(tm.tm_mon + 1);
  d->Day = static_cast<uint8_t>(tm.tm_mday);
}

}  // namespace

void GetTime(DosTime* t) {
  struct tm tm;
  long usec;
  LocalNow(&tm, &usec);
  TimeOf(tm, usec, t);
}

void GetDate(DosDate* d) {
  struct tm tm;
  long usec;
  LocalNow(&tm, &usec);
  DateOf(tm, d);
}

// Every message's header asks for both: one reading of the clock instead of
// two.
void GetTimeAndDate(DosTime* t, DosDate* d) {
  struct tm tm;
  long usec;
  LocalNow(&tm, &usec);
  TimeOf(tm, usec, t);
  DateOf(tm, d);
}
