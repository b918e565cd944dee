// Text operations; see text_utils.h.
#include "text/text_utils.h"

#include <cstring>

namespace {

// Converts, pads, trims and parses bounded texts one byte at a time, with no state kept between
// calls. Results are built in fresh records, or for StripCharView as a narrowed view of the
// caller's bytes, so that view lasts no longer than they do. PadLeft falls back on LeftStr for
// texts that are too long, ProperCase starts from LowerCase, and StrToInt reads hex digits through
// HexValue.
bool IsSmall(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

}  // namespace

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

Text UpperCase(const Text& s) {
  Text r = s;
  for (std::size_t i = 0; i < r.len; ++i) {
    if (IsSmall(r.ch[i]))
      r.ch[i] = static_cast<char>(r.ch[i] - 'a' + 'A');
  }
  return r;
}

Text LowerCase(const Text& s) {
  Text r = s;
  for (std::size_t i = 0; i < r.len; ++i) {
    if (IsCapital(r.ch[i]))
      r.ch[i] = static_cast<char>(r.ch[i] - 'A' + 'a');
  }
  return r;
}

Text ProperCase(const Text& s) {
  Text r = LowerCase(s);
  bool word_start = true;
  for (std::size_t i = 0; i < r.len; ++i) {
    // A character that is neither a letter nor a blank leaves word_start set, so "3rd (x" becomes
    // "3Rd (X".
    if (word_start && IsSmall(r.ch[i])) {
      r.ch[i] = static_cast<char>(r.ch[i] - 'a' + 'A');
      word_start = false;
    } else if (!word_start && r.ch[i] == ' ') {
      word_start = true;
    }
  }
  return r;
}

Text PadLeft(const Text& s, uint8_t w, char fill) {
  if (s.len > w)
    return LeftStr(w, s);
  Text r;
  for (std::size_t i = s.len; i < w; ++i)
    r.Append(fill);
  r.Append(s);
  return r;
}

Text LeftStr(uint8_t n, const Text& s) {
  return Text(s.view().substr(0, n < s.len ? n : s.len));
}

Text RightStr(uint8_t n, const Text& s) {
  // This test also keeps s.len - n from wrapping below zero, which would make substr throw.
  if (n >= s.len)
    return s;
  return Text(s.view().substr(s.len - n));
}

std::string_view StripCharView(char mode, char c, std::string_view s) {
  bool left = false;
  bool right = false;
  switch (mode) {
    case 'L':
    case 'l':
      left = true;
      break;
    case 'R':
    case 'r':
      right = true;
      break;
    case 'B':
    case 'b':
      left = right = true;
      break;
    default:
      return s;
  }
  if (left) {
    while (!s.empty() && s.front() == c)
      s.remove_prefix(1);
  }
  if (right) {
    while (!s.empty() && s.back() == c)
      s.remove_suffix(1);
  }
  return s;
}

Text StripChar(char mode, char c, const Text& s) {
  return Text(StripCharView(mode, c, s.view()));
}

std::string_view IntDigits(int32_t v, char* buf) {
  // The digits are laid down from the last, two at a time from a table (a
  // message's name and its "Creating" line take four numbers, and one
  // division per digit was most of their cost), then handed out in one piece.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  constexpr std::size_t kRoom = 11;
  std::size_t at = kRoom;
  // Work on the magnitude as unsigned so that INT32_MIN is no special case.
  uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  while (m >= 100) {
    const uint32_t pair = 2 * (m % 100);
    m /= 100;
    buf[--at] = kPairs[pair + 1];
    buf[--at] = kPairs[pair];
  }
  if (m >= 10) {
    const std::size_t pair = 2 * static_cast<std::size_t>(m);
    buf[--at] = kPairs[pair + 1];
    buf[--at] = kPairs[pair];
  } else {
    buf[--at] = static_cast<char>('0' + m);
  }
  if (v < 0)
    buf[--at] = '-';
  return std::string_view(buf + at, kRoom - at);
}

Text IntToStr(int32_t v) {
  char digits[11];
  return Text(IntDigits(v, digits));
}

int16_t StrToInt(const Text& s) {
  std::size_t i = 0;
  const std::size_t n = s.len;
  while (i < n && s.ch[i] == ' ')
    ++i;
  bool negative = false;
  if (i < n && (s.ch[i] == '+' || s.ch[i] == '-')) {
    negative = s.ch[i] == '-';
    ++i;
  }
  uint64_t value = 0;
  std::size_t digits = 0;
  if (i < n && s.ch[i] == '$') {
    ++i;
    for (; i < n && HexValue(s.ch[i]) >= 0; ++i, ++digits) {
      value = value * 16 + static_cast<uint64_t>(HexValue(s.ch[i]));
      // Testing after every digit keeps value far below 64 bits, however many digits follow.
      if (value > 0xFFFFFFFFu)
        return 0;  // more than 32 bits
    }
  } else {
    for (; i < n && s.ch[i] >= '0' && s.ch[i] <= '9'; ++i, ++digits) {
      value = value * 10 + static_cast<uint64_t>(s.ch[i] - '0');
      // The limit applies before the sign, so "-2147483648" gives 0 too.
      if (value > 2147483647u)
        return 0;
    }
  }
  // Catches a lone sign or "$", and anything left after the digits, a trailing blank included.
  if (digits == 0 || i != n)
    return 0;
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative)
    bits = 0u - bits;
  // "40000" comes back as -25536 and "$FFFF" as -1.
  return static_cast<int16_t>(static_cast<uint16_t>(bits & 0xFFFFu));
}

uint8_t LastPos(char c, const Text& s) {
  for (std::size_t pos = s.len; pos >= 1; --pos) {
    if (s.ch[pos - 1] == c)
      return static_cast<uint8_t>(pos);
  }
  return 0;
}

int16_t Power(int16_t b, int16_t e) {
  // Widened to int first, so that -32768 can be negated.
  int count = e < 0 ? -static_cast<int>(e) : e;
  uint16_t r = 1;
  for (int i = 0; i < count; ++i) {
    // The product is taken in uint32_t because two 16-bit values would be promoted to int and
    // could overflow it: for b = -1, 65535 * 65535 is 0xFFFE0001, whose low half is 1.
    r = static_cast<uint16_t>(static_cast<uint32_t>(r) * static_cast<uint16_t>(b));
  }
  return static_cast<int16_t>(r);
}

void LineToBuffer(const Text& s, LineBuffer* buf) {
  std::memset(buf->bytes, 0, sizeof buf->bytes);
  if (s.len > 0)
    std::memcpy(buf->bytes, s.ch, s.len);
  // A full text of 255 characters puts the CR in the last byte, and count is then 256.
  buf->bytes[s.len] = 0x0D;
  buf->count = static_cast<uint16_t>(s.len + 1);
}
