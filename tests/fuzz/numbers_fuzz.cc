// The number and address parsers on any text.
//
// What must hold: StrToInt gives back what IntToStr wrote; a usable address
// has a zone in 1..32767, a net in 1..32767 and node and point in 0..32767,
// and it prints back to the text it came from (leading zeros and a domain
// aside); an unusable one is all zero; the own address reads by the same
// rule; a flow file's base name gives net and node as
// the bit patterns of its hex digits (DecodeFloName); Power wraps at 16 bits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "address/node_address.h"
#include "fuzz_check.h"
#include "text/text_utils.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  const uint8_t default_zone = data[0];
  const Text s(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  const int16_t number = StrToInt(s);
  FUZZ_CHECK(StrToInt(IntToStr(number)) == number);
  FUZZ_CHECK(IntToStr(number) == IntToStr(StrToInt(IntToStr(number))));

  NodeAddress a;
  a.Point = 7;
  const bool usable = ParseNodeAddress(s, default_zone, &a);
  if (usable) {
    FUZZ_CHECK(a.Zone >= 1 && a.Zone <= kHighestZone);
    FUZZ_CHECK(a.Net >= 1 && a.Node >= 0 && a.Point >= 0);
    const std::string_view v = s.view().substr(0, s.view().find('@'));
    const bool plain = v.find(":0") == std::string_view::npos &&
                       v.find("/0") == std::string_view::npos &&
                       v.find(".0") == std::string_view::npos && v.front() != '0';
    if (plain) {
      Text back;
      if (v.find(':') != std::string_view::npos) {
        back = IntToStr(a.Zone);
        back.Append(':');
      } else {
        FUZZ_CHECK(a.Zone == default_zone);
      }
      back.Append(IntToStr(a.Net));
      back.Append('/');
      back.Append(IntToStr(a.Node));
      if (v.find('.') != std::string_view::npos) {
        back.Append('.');
        back.Append(IntToStr(a.Point));
      }
      FUZZ_CHECK(back.view() == v);
    }
  } else {
    FUZZ_CHECK(a.Zone == 0 && a.Net == 0 && a.Node == 0 && a.Point == 0);
  }

  NodeAddress own;
  own.Zone = 9;
  uint16_t zone_given = 0;
  const bool own_usable = ParseOwnAddress(s, &own, &zone_given);
  FUZZ_CHECK(own.Zone == 9);
  NodeAddress with_zone;
  FUZZ_CHECK(own_usable == ParseNodeAddress(s, 1, &with_zone));
  if (own_usable) {
    FUZZ_CHECK(own.Net == with_zone.Net && own.Node == with_zone.Node &&
               own.Point == with_zone.Point);
    FUZZ_CHECK(zone_given == 0 || zone_given == with_zone.Zone);
  }

  NodeAddress flo;
  flo.Zone = 3;
  DecodeFloName(s, &flo);
  uint16_t net = 0, node = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const int d = i < s.size() ? HexDigit(s.view()[i]) : 0;
    uint16_t& sum = i < 4 ? net : node;
    sum = static_cast<uint16_t>(uint32_t{sum} * 16 + static_cast<uint32_t>(d));
  }
  FUZZ_CHECK(static_cast<uint16_t>(flo.Net) == net);
  FUZZ_CHECK(static_cast<uint16_t>(flo.Node) == node);
  FUZZ_CHECK(flo.Zone == 3);

  if (size >= 3) {
    const int16_t b = static_cast<int16_t>(data[1] | (data[2] << 8));
    const int16_t e = static_cast<int16_t>(data[0] % 40 - 20);
    uint16_t expect = 1;
    for (int i = 0; i < (e < 0 ? -e : e); ++i)
      expect = static_cast<uint16_t>(uint32_t{expect} * static_cast<uint16_t>(b));
    FUZZ_CHECK(static_cast<uint16_t>(Power(b, e)) == expect);
  }
  return 0;
}
