// DOS file-name patterns, matched position by position in the 8 + 3 layout.
#include "platform/dos/wildcard.h"

namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Lays out one part (name or extension) into width positions: characters
// upper-cased, blanks after them, and for a pattern a * turning every
// position from there on into ?.
void LayOut(std::string_view part, std::size_t width, bool pattern, char* out) {
  std::size_t i = 0;
  for (; i < width && i < part.size(); ++i) {
    if (pattern && part[i] == '*')
      break;
    out[i] = Upper(part[i]);
  }
  bool star = pattern && i < part.size() && i < width && part[i] == '*';
  for (; i < width; ++i)
    out[i] = star ? '?' : ' ';
}

// Splits at the first "." into name and extension; further dots stay in the
// extension, whose fourth and later positions never count.
void LayOutName(std::string_view s, bool pattern, char out[11]) {
  std::size_t dot = s.find('.');
  std::string_view name = dot == std::string_view::npos ? s : s.substr(0, dot);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  LayOut(name, 8, pattern, out);
  LayOut(ext, 3, pattern, out + 8);
}

}  // namespace

bool HasWildcards(std::string_view component) {
  return component.find_first_of("?*") != std::string_view::npos;
}

bool IsEightDotThree(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos)
    return !name.empty() && name.size() <= 8;
  if (dot == 0 || dot > 8)
    return false;
  std::string_view ext = name.substr(dot + 1);
  return ext.size() <= 3 && ext.find('.') == std::string_view::npos;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  char p[11];
  LayOutPattern(pattern, p);
  return MatchesLaidOut(p, name);
}

void LayOutPattern(std::string_view pattern, char laid_out[11]) {
  LayOutName(pattern, true, laid_out);
}

bool MatchesLaidOut(const char laid_out[11], std::string_view name) {
  char n[11];
  LayOutName(name, false, n);
  for (int i = 0; i < 11; ++i) {
    if (laid_out[i] != '?' && laid_out[i] != n[i])
      return false;
  }
  return true;
}
