// The DOS wildcard matcher on any pattern and name.
//
// What must hold: matching in one step and in two (laid-out pattern) agree;
// case never matters, in the pattern or the name; "*.*" matches every 8.3
// name, and an 8.3 name without wildcards matches itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/dos/wildcard.h"

namespace {

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

std::string Lower(std::string_view s) {
  std::string l(s);
  for (char& c : l) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // Pattern and name are split at the first NUL byte.
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = in.find('\0');
  const std::string_view pattern = in.substr(0, cut);
  const std::string_view name = cut == std::string_view::npos ? "" : in.substr(cut + 1);

  HasWildcards(pattern);
  const bool short_name = IsEightDotThree(name);
  if (short_name) {
    const bool m = MatchesPattern(pattern, name);
    char laid[11];
    LayOutPattern(pattern, laid);
    FUZZ_CHECK(MatchesLaidOut(laid, name) == m);
    FUZZ_CHECK(MatchesPattern(Upper(pattern), Lower(name)) == m);
    FUZZ_CHECK(MatchesPattern(Lower(pattern), Upper(name)) == m);
    FUZZ_CHECK(MatchesPattern("*.*", name));
    if (!HasWildcards(name))
      FUZZ_CHECK(MatchesPattern(name, name));
  }
  if (IsEightDotThree(pattern)) {
    FUZZ_CHECK(pattern.size() <= 12 && !pattern.empty());
  }
  return 0;
}
