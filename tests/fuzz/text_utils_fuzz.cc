// The text operations on any text: case, padding, ends, stripping, the last
// position and the message-line buffer.
//
// What must hold: case operations keep the length and change only ASCII
// letters; ProperCase is idempotent and agrees with UpperCase ignoring case;
// PadLeft gives exactly its width; LeftStr and RightStr give the ends;
// StripChar leaves no c at the stripped end; LineToBuffer holds the text,
// one CR and zeros.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_check.h"
#include "text/text_utils.h"

namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void CheckCase(const Text& s, const Text& t) {
  FUZZ_CHECK(t.size() == s.size());
  for (std::size_t i = 1; i <= s.size(); ++i) {
    if (!IsLetter(s.At(i)))
      FUZZ_CHECK(t.At(i) == s.At(i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3)
    return 0;
  const uint8_t n = data[0];
  const char c = static_cast<char>(data[1]);
  const char mode = static_cast<char>(data[2]);
  const Text s(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));

  const Text up = UpperCase(s), low = LowerCase(s), proper = ProperCase(s);
  CheckCase(s, up);
  CheckCase(s, low);
  CheckCase(s, proper);
  FUZZ_CHECK(ProperCase(proper) == proper);
  FUZZ_CHECK(UpperCase(proper) == up && UpperCase(low) == up && LowerCase(up) == low);
  for (std::size_t i = 1; i <= s.size(); ++i) {
    const bool word_start = i == 1 || s.At(i - 1) == ' ';
    if (word_start && IsLetter(s.At(i)))
      FUZZ_CHECK(proper.At(i) == up.At(i));
  }

  const Text pad = PadLeft(s, n, c);
  FUZZ_CHECK(pad.size() == n);
  if (s.size() <= n)
    FUZZ_CHECK(pad.view().substr(n - s.size()) == s.view());
  else
    FUZZ_CHECK(pad.view() == s.view().substr(0, n));

  const std::size_t k = n < s.size() ? n : s.size();
  FUZZ_CHECK(LeftStr(n, s).view() == s.view().substr(0, k));
  FUZZ_CHECK(RightStr(n, s).view() == s.view().substr(s.size() - k));

  const Text stripped = StripChar(mode, c, s);
  const char m = UpperCase(Text(std::string_view(&mode, 1))).At(1);
  FUZZ_CHECK(s.view().find(stripped.view()) != std::string_view::npos);
  if (m == 'L' || m == 'B')
    FUZZ_CHECK(stripped.empty() || stripped.At(1) != c);
  if (m == 'R' || m == 'B')
    FUZZ_CHECK(stripped.empty() || stripped.At(stripped.size()) != c);
  if (m != 'L' && m != 'R' && m != 'B')
    FUZZ_CHECK(stripped == s);

  const uint8_t last = LastPos(c, s);
  const std::size_t found = s.view().rfind(c);
  FUZZ_CHECK(last == (found == std::string_view::npos ? 0 : found + 1));

  LineBuffer buf;
  std::memset(&buf, 0xAA, sizeof buf);
  LineToBuffer(s, &buf);
  FUZZ_CHECK(buf.count == s.size() + 1);
  FUZZ_CHECK(std::memcmp(buf.bytes, s.ch, s.size()) == 0);
  FUZZ_CHECK(buf.bytes[s.size()] == 0x0D);
  for (std::size_t i = s.size() + 1; i < sizeof buf.bytes; ++i)
    FUZZ_CHECK(buf.bytes[i] == 0);
  return 0;
}
