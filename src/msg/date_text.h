// The date and time text of a stored message: "DD Mon YY  HH:MM:SS", the
// nineteen characters that FTS-0001 gives the DateTime field.
#ifndef DOVRAKE_MSG_DATE_TEXT_H_
#define DOVRAKE_MSG_DATE_TEXT_H_

#include "platform/dos/clock.h"
#include "text/text.h"

// Day, hour, minute and second in two digits with a leading zero, the three
// letters of the month, the last two digits of the year; two blanks before
// the hour. The hundredths are not recorded.
Text MsgDateText(const DosTime& time, const DosDate& date);

#endif  // DOVRAKE_MSG_DATE_TEXT_H_
