// Reading the destination zone and point of a stored message; see msg_place.h.
#include "msg/msg_place.h"

#include <string_view>

#include "address/node_address.h"
#include "text/text.h"

namespace {

// The zone of the first address of an INTL value ("1:234/56 2:280/1"); false
// when it is no address with a zone.
bool IntlDestZone(std::string_view value, uint16_t* zone) {
  const std::size_t blank = value.find(' ');
  const std::string_view dest = value.substr(0, blank);
  if (dest.find(':') == std::string_view::npos)
    return false;
  NodeAddress a;
  if (!ParseNodeAddress(Text(dest), 0, &a))
    return false;
  *zone = a.Zone;
  return true;
}

// A point number; false when it is none.
bool PointValue(std::string_view value, int16_t* point) {
  NodeAddress a;
  Text form("1:1/0.");
  form.Append(value);
  if (!ParseNodeAddress(form, 0, &a))
    return false;
  *point = a.Point;
  return true;
}

}  // namespace

MsgPlace StoredMsgPlace(const unsigned char* text, std::size_t n, uint16_t own_zone) {
  MsgPlace place;
  place.zone = own_zone;
  const std::string_view all(reinterpret_cast<const char*>(text), n);
  std::size_t at = 0;
  while (at < all.size()) {
    if (all[at] == '\n')
      ++at;
    if (at >= all.size() || all[at] != '\x01')
      break;
    std::size_t end = all.find_first_of(std::string_view("\r\0", 2), at);
    const bool ends_text = end == std::string_view::npos || all[end] == '\0';
    if (end == std::string_view::npos)
      end = all.size();
    std::string_view line = all.substr(at + 1, end - at - 1);
    // The kludge's word, then a blank or a colon ("INTL:", as one writer
    // has it); more blanks after it, as some writers leave them, count one.
    auto value_of = [&line](std::string_view word, std::string_view* value) {
      if (line.size() <= word.size() || line.substr(0, word.size()) != word ||
          (line[word.size()] != ' ' && line[word.size()] != ':'))
        return false;
      std::string_view v = line.substr(word.size() + 1);
      while (!v.empty() && v.front() == ' ')
        v.remove_prefix(1);
      while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
      *value = v;
      return true;
    };
    std::string_view value;
    if (value_of("INTL", &value))
      IntlDestZone(value, &place.zone);
    else if (value_of("TOPT", &value))
      PointValue(value, &place.point);
    if (ends_text)
      break;
    at = end + 1;
  }
  return place;
}
