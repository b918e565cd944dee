// Environment variables as a DOS program sees them, and the local clock.
#include "platform/dos/environment.h"

#include <sys/time.h>
#include <time.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/drive_table.h"

namespace {

// The host PATH with each directory in its DOS form; directories on no
// drive cannot be named by a DOS path and are left out.
std::string DosPathList(const char* host_list) {
  std::string out;
  std::string list = host_list;
  std::size_t i = 0;
  while (i <= list.size()) {
    std::size_t j = list.find(':', i);
    if (j == std::string::npos)
      j = list.size();
    std::string dir = list.substr(i, j - i);
    i = j + 1;
    if (dir.empty() || dir[0] != '/')
      continue;
    // Lexically tidied: no doubled or trailing slashes, no "." or "..".
    std::string tidy;
    std::size_t k = 0;
    std::vector<std::string> parts;
    while (k < dir.size()) {
      std::size_t m = dir.find('/', k);
      if (m == std::string::npos)
        m = dir.size();
      std::string part = dir.substr(k, m - k);
      if (part == "..") {
        if (!parts.empty())
          parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      k = m + 1;
    }
    for (const std::string& p : parts)
      tidy += "/" + p;
    if (tidy.empty())
      tidy.push_back('/');  // not = "/": g++ 12 -O2 warns falsely (-Wrestrict)
    std::string dos;
    if (!HostToDos(tidy, &dos))
      continue;
    if (!out.empty())
      out += ';';
    out += dos;
  }
  return out;
}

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

}  // namespace

Text GetEnvVar(const Text& name) {
  std::string n(name.view());
  const char* value = std::getenv(n.c_str());
  if (value == nullptr)
    return Text();
  if (n == "PATH")
    return Text(DosPathList(value));
  return Text(std::string_view(value));
}

void GetTime(DosTime* t) {
  struct tm tm;
  long usec;
  LocalNow(&tm, &usec);
  t->Hour = static_cast<uint8_t>(tm.tm_hour);
  t->Minute = static_cast<uint8_t>(tm.tm_min);
  t->Second = static_cast<uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  t->Hundredths = static_cast<uint8_t>(usec / 10000);
}

void GetDate(DosDate* d) {
  struct tm tm;
  long usec;
  LocalNow(&tm, &usec);
  d->Year = static_cast<uint16_t>(tm.tm_year + 1900);
  d->Month = static_cast<uint8_t>(tm.tm_mon + 1);
  d->Day = static_cast<uint8_t>(tm.tm_mday);
}
