// Node address parsing; see node_address.h.
#include "address/node_address.h"

#include "text/text_utils.h"

namespace {

// Position (from 1) of the first c in t, 0 when there is none.
int FirstPos(char c, const Text& t) {
  for (std::size_t i = 0; i < t.len; ++i) {
    if (t.ch[i] == c)
      return static_cast<int>(i + 1);
  }
  return 0;
}

// The characters from position i on, at most n of them: a position below 1
// counts as 1, a negative n as 0, a position past the end gives nothing.
Text Slice(const Text& t, int i, int n) {
  if (i < 1)
    i = 1;
  if (n <= 0 || i > static_cast<int>(t.len))
    return Text();
  return Text(
      t.view().substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(n)));
}

}  // namespace

bool ParseNodeAddress(const Text& text, uint8_t default_zone, NodeAddress* out) {
  const int c = FirstPos(':', text);
  const int s = FirstPos('/', text);
  const int len = static_cast<int>(text.len);

  Text zone_text = Slice(text, 1, c - 1);
  Text net_text = Slice(text, c + 1, s - c - 1);
  Text node_text = Slice(text, s + 1, len);

  out->Zone = static_cast<uint8_t>(StrToInt(zone_text));
  if (out->Zone == 0)
    out->Zone = default_zone;
  out->Net = StrToInt(net_text);
  out->Node = StrToInt(node_text);
  out->Point = 0;
  return out->Zone != 0 && out->Net != 0;
}

void ParseNetNode(const Text& text, NodeAddress* out) {
  const int s = FirstPos('/', text);
  // s - 1 is -1 without a "/", which as an 8-bit count takes the whole text.
  out->Net = StrToInt(LeftStr(static_cast<uint8_t>(s - 1), text));
  out->Node = StrToInt(RightStr(static_cast<uint8_t>(text.len - s), text));
  out->Point = 0;
}

void DecodeFloName(const Text& base_name, NodeAddress* out) {
  uint16_t sum = 0;
  int exponent = 3;
  for (std::size_t pos = 1; pos <= 8; ++pos) {
    const uint16_t weight =
        static_cast<uint16_t>(Power(16, static_cast<int16_t>(exponent)));
    --exponent;
    const char c = pos <= base_name.len ? base_name.At(pos) : '\0';
    uint16_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint16_t>(c - '0');
    if (c >= 'A' && c <= 'F')
      digit = static_cast<uint16_t>(c - 'A' + 10);
    sum = static_cast<uint16_t>(sum + digit * weight);
    if (pos == 4) {
      out->Net = static_cast<int16_t>(sum);
      sum = 0;
      exponent = 3;
    }
  }
  out->Node = static_cast<int16_t>(sum);
}
