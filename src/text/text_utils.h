// The small set of text operations that every part of the program shares:
// case conversion, padding, left and right ends, stripping, number
// conversion both ways, the last position of a character, an integer power,
// and turning one text line into the bytes of a message body.
//
// All of them are pure functions: they print nothing and never fail. Counts
// and widths are 8-bit unsigned, so a count of -1 (a missing separator's
// position minus one) arrives as 255 and yields the whole text.
#ifndef DOVRAKE_TEXT_TEXT_UTILS_H_
#define DOVRAKE_TEXT_TEXT_UTILS_H_

#include <cstdint>
#include <string_view>

#include "text/text.h"

// Only the 52 ASCII letters change case; every other byte stays as it is.
Text UpperCase(const Text& s);
Text LowerCase(const Text& s);
// The first letter of the text and the first letter after each blank become
// capitals, every other letter small. Only the blank separates words.
Text ProperCase(const Text& s);

// Exactly w characters: s right-aligned in fill characters, or its first w.
Text PadLeft(const Text& s, uint8_t w, char fill);
Text LeftStr(uint8_t n, const Text& s);
Text RightStr(uint8_t n, const Text& s);

// Mode "L" strips c at the front, "R" at the end, "B" both; the mode letter is
// taken in either case, and any other mode leaves s unchanged.
Text StripChar(char mode, char c, const Text& s);
// The same for a view: the part of s that StripChar keeps, without a copy.
std::string_view StripCharView(char mode, char c, std::string_view s);

Text IntToStr(int32_t v);
// The same digits laid into buf (room for 11 characters), without a text.
std::string_view IntDigits(int32_t v, char* buf);
// Leading blanks, one sign, then decimal digits or "$" and hex digits, and
// nothing after them; the low 16 bits of the value. 0 for anything else.
int16_t StrToInt(const Text& s);

// The value of a hex digit in either case, or -1.
int HexValue(char c);

// Position (from 1) of the last c in s, 0 when there is none.
uint8_t LastPos(char c, const Text& s);

// b raised to |e|, keeping the low 16 bits after every product.
int16_t Power(int16_t b, int16_t e);

// One line of message text: the characters of s and a CR, in a 256-byte
// buffer whose remaining bytes are 0. count is length + 1.
struct LineBuffer {
  unsigned char bytes[256];
  uint16_t count;
};
void LineToBuffer(const Text& s, LineBuffer* buf);

#endif  // DOVRAKE_TEXT_TEXT_UTILS_H_
