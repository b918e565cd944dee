// The DateTime text: two-digit fields with leading zeros, the month's
// letters, the year's last two digits, two blanks before the hour.
#include "msg/date_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MsgDateTextTest, TwoDigitFieldsAndTheYearsLastDigits) {
  struct Case {
    DosTime time;
    DosDate date;
    const char* text;
  } cases[] = {
      {{14, 7, 9, 55}, {1991, 3, 5}, "05 Mar 91  14:07:09"},
      {{0, 0, 3, 0}, {2005, 1, 1}, "01 Jan 05  00:00:03"},
      {{23, 59, 59, 99}, {2024, 12, 31}, "31 Dec 24  23:59:59"},
      {{9, 10, 0, 0}, {2000, 6, 15}, "15 Jun 00  09:10:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(MsgDateText(c.time, c.date).view()), c.text);
  }
}

}  // namespace
