// The date and time text of a stored message; see date_text.h.
#include "msg/date_text.h"

#include "text/text_utils.h"

namespace {

constexpr char kMonthLetters[] = "JanFebMarAprMayJunJulAugSepOctNovDec";

Text TwoDigits(int v) {
  return PadLeft(IntToStr(v), 2, '0');
}

}  // namespace

Text MsgDateText(const DosTime& time, const DosDate& date) {
  Text r = TwoDigits(date.Day);
  r.Append(' ');
  // The clock never gives another month; should it, the letters are left out
  // rather than read from outside the table.
  if (date.Month >= 1 && date.Month <= 12) {
    r.Append(std::string_view(kMonthLetters)
                 .substr(3 * static_cast<std::size_t>(date.Month - 1), 3));
  }
  r.Append(' ');
  // Characters 3 and 4 of the year in decimal: 1991 gives 91, 2005 gives 05.
  Text year = IntToStr(date.Year);
  r.Append(year.view().substr(year.size() < 2 ? year.size() : 2, 2));
  r.Append("  ");
  r.Append(TwoDigits(time.Hour));
  r.Append(':');
  r.Append(TwoDigits(time.Minute));
  r.Append(':');
  r.Append(TwoDigits(time.Second));
  return r;
}
