// The number and address parsers on any text.
//
// What must hold: StrToInt gives back what IntToStr wrote; an address is
// usable exactly when its zone and net are not 0, and a zone of 0 is
// replaced by the default; a flow file's base name gives net and node as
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

  const int16_t v = StrToInt(s);
  FUZZ_CHECK(StrToInt(IntToStr(v)) == v);
  FUZZ_CHECK(IntToStr(v) == IntToStr(StrToInt(IntToStr(v))));

  NodeAddress a;
  a.Point = 7;
  const bool usable = ParseNodeAddress(s, default_zone, &a);
  FUZZ_CHECK(usable == (a.Zone != 0 && a.Net != 0));
  FUZZ_CHECK(a.Point == 0);
  if (default_zone != 0)
    FUZZ_CHECK(a.Zone != 0);
  if (s.view().find(':') == std::string_view::npos)
    FUZZ_CHECK(a.Zone == default_zone);

  NodeAddress own;
  own.Zone = 9;
  ParseNetNode(s, &own);
  FUZZ_CHECK(own.Zone == 9 && own.Point == 0);
  if (s.view().find('/') == std::string_view::npos)
    FUZZ_CHECK(own.Net == own.Node && own.Net == v);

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
