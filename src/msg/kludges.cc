// The kludge lines of a message text; see kludges.h.
#include "msg/kludges.h"

#include <cstring>
#include <string_view>

#include "text/text_utils.h"

namespace {

constexpr char kCr = '\r';

void Add(KludgeLines* out, std::string_view s) {
  std::size_t room = sizeof out->bytes - out->n;
  std::size_t count = s.size() < room ? s.size() : room;
  std::memcpy(out->bytes + out->n, s.data(), count);
  out->n += count;
}

// zone:net/node, the form of INTL and of the MSGID origin.
Text ZoneNetNode(const NodeAddress& a) {
  Text t = IntToStr(a.Zone);
  t.Append(':');
  t.Append(IntToStr(a.Net));
  t.Append('/');
  t.Append(IntToStr(a.Node));
  return t;
}

void AddLine(KludgeLines* out, std::string_view word, const Text& value) {
  Add(out, "\x01");
  Add(out, word);
  Add(out, value.view());
  Add(out, std::string_view(&kCr, 1));
}

// Days from 1 January 1970 to the given day of the Gregorian calendar.
int64_t DaysSince1970(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

void BuildKludgeLines(const KludgeParams& k, KludgeLines* out) {
  out->n = 0;
  // 1. INTL: the zones of both ends, which the header cannot carry.
  if (k.intl_always || k.dest.Zone != k.orig.Zone) {
    Text value = ZoneNetNode(k.dest);
    value.Append(' ');
    value.Append(ZoneNetNode(k.orig));
    AddLine(out, "INTL ", value);
  }
  // 2. FMPT and TOPT: the points behind the boss nodes of the header.
  if (k.orig.Point != 0)
    AddLine(out, "FMPT ", IntToStr(k.orig.Point));
  if (k.dest.Point != 0)
    AddLine(out, "TOPT ", IntToStr(k.dest.Point));
  // 3. MSGID: the origin with its point, and the serial in hex.
  if (k.msgid) {
    Text value = ZoneNetNode(k.orig);
    if (k.orig.Point != 0) {
      value.Append('.');
      value.Append(IntToStr(k.orig.Point));
    }
    value.Append(' ');
    static const char kHex[] = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4)
      value.Append(kHex[(k.msgid_serial >> shift) & 0xF]);
    AddLine(out, "MSGID: ", value);
  }
  // 4. FLAGS, as one piece of at most 255 bytes, then its line end.
  if (!k.flags.empty()) {
    Text kludge(
        "\x01"
        "FLAGS ");
    kludge.Append(k.flags);
    Add(out, kludge.view());
    const char last = kludge.At(kludge.size());
    if (last != '\r' && last != '\n')
      Add(out, std::string_view(&kCr, 1));
  }
}

uint32_t MsgIdSerial(const DosTime& time, const DosDate& date, int16_t number) {
  const int64_t seconds = DaysSince1970(date.Year, date.Month, date.Day) * 86400 +
                          int64_t{time.Hour} * 3600 + int64_t{time.Minute} * 60 +
                          time.Second;
  const uint32_t cycle = static_cast<uint32_t>(seconds) & 0x1FFFF;
  return (cycle << 15) | (static_cast<uint32_t>(static_cast<uint16_t>(number)) & 0x7FFF);
}
