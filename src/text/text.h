// The bounded text type that carries every name, path, keyword and line.
//
// A text holds at most Cap single-byte characters together with its length.
// Storing a longer value keeps only its first Cap characters: this cut on store
// is how a directory field stays at 40 characters and every other text at 255,
// without a length test at each caller. A text is a plain record; copying it
// copies its bytes, and it never allocates. The bytes behind its characters
// hold nothing and are never read, so making a text leaves them as they are:
// texts are made for every line and every name.
#ifndef DOVRAKE_TEXT_TEXT_H_
#define DOVRAKE_TEXT_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string_view>

template <std::size_t Cap>
struct BoundedText {
  static_assert(Cap >= 1 && Cap <= 255, "a text holds at most 255 characters");
  static constexpr std::size_t kCapacity = Cap;

  unsigned char len = 0;
  char ch[Cap];  // only the first len count

  BoundedText() {}  // NOLINT: ch stays unset on purpose
  // Implicit on purpose: a literal or another text stores with the cut.
  BoundedText(std::string_view s) { Assign(s); }  // NOLINT
  template <std::size_t Other>
  BoundedText(const BoundedText<Other>& t) {  // NOLINT
    Assign(t.view());
  }

  // s may be a part of this very text (storing its own tail, say), so the
  // bytes are moved rather than copied.
  void Assign(std::string_view s) {
    len = static_cast<unsigned char>(s.size() < Cap ? s.size() : Cap);
    if (len > 0)
      std::memmove(ch, s.data(), len);
  }
  // Appends as much of s as fits; the rest is cut.
  void Append(std::string_view s) {
    std::size_t room = Cap - len;
    std::size_t n = s.size() < room ? s.size() : room;
    if (n > 0)
      std::memcpy(ch + len, s.data(), n);
    len = static_cast<unsigned char>(len + n);
  }
  void Append(char c) {
    if (len < Cap)
      ch[len++] = c;
  }
  template <std::size_t Other>
  void Append(const BoundedText<Other>& t) {
    Append(t.view());
  }

  std::string_view view() const { return std::string_view(ch, len); }
  std::size_t size() const { return len; }
  bool empty() const { return len == 0; }
  // Position counts from 1, as everywhere in this program.
  char At(std::size_t pos) const { return ch[pos - 1]; }
};

template <std::size_t A, std::size_t B>
bool operator==(const BoundedText<A>& a, const BoundedText<B>& b) {
  return a.view() == b.view();
}
template <std::size_t A>
bool operator==(const BoundedText<A>& a, std::string_view b) {
  return a.view() == b;
}

// The general text of 255 characters and the 40-character directory field.
using Text = BoundedText<255>;
using DirText = BoundedText<40>;

#endif  // DOVRAKE_TEXT_TEXT_H_
