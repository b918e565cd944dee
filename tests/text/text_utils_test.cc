// The shared text operations, one table of cases for each.
#include "text/text_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Checks each text operation against results written out by hand, and IntToStr also against
// std::to_string over many values. The tests share only this string, one character short of a
// Text's capacity of 255, so that one more character fills it exactly. Counts, widths and
// positions are uint8_t, which makes 255 the edge for both the type and the text. Positions count
// from 1.
const std::string k255(254, 'x');  // plus one character at the end in the cases below

TEST(TextUtilsTest, CaseConversionChangesOnlyTheAsciiLetters) {
  // Goes through all 256 byte values, so NUL and the bytes from 0x80 up must come back unchanged.
  // The view is given its length, which makes NUL a character like the others.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const Text one(std::string_view(&c, 1));
    const bool capital = b >= 'A' && b <= 'Z';
    const bool small = b >= 'a' && b <= 'z';
    EXPECT_EQ(UpperCase(one).At(1), small ? static_cast<char>(b - 32) : c);
    EXPECT_EQ(LowerCase(one).At(1), capital ? static_cast<char>(b + 32) : c);
  }
  EXPECT_EQ(UpperCase(Text("c:\\out\\ab.clo")).view(), "C:\\OUT\\AB.CLO");
}

// The capital goes to the first ASCII letter of each word, not to its first character: "3com"
// becomes "3Com", and a leading byte 0xE9 is passed over. The other letters become small, and only
// a blank starts a new word.
TEST(TextUtilsTest, ProperCase) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"JOHN SMITH", "John Smith"},
      {"  jOHN   smITH  ", "  John   Smith  "},
      {"o'brien", "O'brien"},
      {"anne-marie", "Anne-marie"},
      {"3com corp", "3Com Corp"},
      {"\xe9mile zola", "\xe9Mile Zola"},
      {"a\tb", "A\tb"},  // a tab does not separate words
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProperCase(Text(c.in)).view(), c.out) << c.in;
  }
}

// The width is the exact length of the result: "7" at width 2 is filled to "07", while "123" is
// cut to its first two characters, "12".
TEST(TextUtilsTest, PadLeft) {
  struct Case {
    const char* in;
    uint8_t width;
    char fill;
    const char* out;
  } cases[] = {
      {"7", 2, '0', "07"},      {"123", 2, '0', "12"}, {"", 2, '0', "00"},
      {"12", 2, '0', "12"},     {"abc", 0, '0', ""},   {"", 0, '0', ""},
      {"abc", 5, ' ', "  abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadLeft(Text(c.in), c.width, c.fill).view(), c.out)
        << c.in << " " << int(c.width);
  }
  // The largest width there is. A uint8_t counter tested with <= 255 would never end here.
  EXPECT_EQ(PadLeft(Text(""), 255, '*').view(), std::string(255, '*'));
}

TEST(TextUtilsTest, LeftStrAndRightStr) {
  // A count worked out as a 16-bit -1 (no separator found) arrives as 255.
  const uint8_t kMissing = static_cast<uint8_t>(int16_t{-1});
  // Exactly 255 characters, so a count of 255 takes the whole text, and 254 loses the final "z" on
  // the left or the first "x" on the right.
  const std::string long_text = k255 + "z";
  struct Case {
    uint8_t n;
    std::string in, left, right;
  } cases[] = {
      {2, "abc", "ab", "bc"},
      {0, "abc", "", ""},
      {3, "abc", "abc", "abc"},
      {4, "abc", "abc", "abc"},
      {kMissing, "abc", "abc", "abc"},
      {kMissing, "", "", ""},
      {kMissing, long_text, long_text, long_text},
      {254, long_text, k255, k255.substr(1) + "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.n) << " on " << c.in);
    EXPECT_EQ(LeftStr(c.n, Text(c.in)).view(), c.left);
    EXPECT_EQ(RightStr(c.n, Text(c.in)).view(), c.right);
  }
}

// L, R and B strip the left end, the right end or both, in either case of the letter; another mode
// returns the text unchanged. A whole run of the character goes, but nothing else: stripping LF
// from "line\r\n" leaves the CR.
TEST(TextUtilsTest, StripChar) {
  struct Case {
    char mode, c;
    const char* in;
    const char* out;
  } cases[] = {
      {'L', ' ', "   ", ""},
      {'L', ' ', "  a b  ", "a b  "},
      {'R', ' ', "  a b  ", "  a b"},
      {'B', ' ', "  a b  ", "a b"},
      {'l', ' ', "  a ", "a "},
      {'r', ' ', "  a ", "  a"},
      {'b', ' ', "  a ", "a"},
      {'R', '\r', "line\r\r", "line"},
      {'R', '\n', "line\r\n", "line\r"},
      {'L', '#', "##C:\\X#", "C:\\X#"},
      {'B', '^', "^", ""},
      {'B', ' ', "", ""},
      {'L', ' ', "\t a", "\t a"},  // only the given character is stripped
      {'X', ' ', "  a  ", "  a  "},
      {'x', ' ', "  a  ", "  a  "},
      {' ', ' ', "  a  ", "  a  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripChar(c.mode, c.c, Text(c.in)).view(), c.out)
        << c.mode << " [" << c.in << "]";
  }
}

// INT32_MIN is the edge to watch, as its magnitude 2147483648 does not fit in an int32_t.
TEST(TextUtilsTest, IntToStr) {
  struct Case {
    int32_t v;
    const char* out;
  } cases[] = {
      {0, "0"},
      {-5, "-5"},
      {104, "104"},
      {-32768, "-32768"},
      {2147483647, "2147483647"},
      {INT32_MIN, "-2147483648"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IntToStr(c.v).view(), c.out) << c.v;
}

// Every width of number, at its edges and either sign, as the C++ library
// writes it (the digits are laid down in pairs).
TEST(TextUtilsTest, IntToStrEveryWidth) {
  // For ten = 100 the values are 99, 100, 101, 199, 505 and 909. The counter is 64-bit because it
  // reaches 10000000000 before the loop ends.
  for (int64_t ten = 1; ten <= 1000000000; ten *= 10) {
    for (int64_t v : {ten - 1, ten, ten + 1, 2 * ten - 1, 5 * ten + 5, 9 * ten + 9}) {
      for (int64_t s : {v, -v}) {
        // At ten = 1000000000 the last two values, 5000000005 and 9000000009, are beyond int32_t
        // and must be skipped before the cast.
        if (s < INT32_MIN || s > INT32_MAX)
          continue;
        const auto n = static_cast<int32_t>(s);
        EXPECT_EQ(std::string(IntToStr(n).view()), std::to_string(n));
      }
    }
  }
  for (int32_t n = -1000; n <= 33000; ++n)
    ASSERT_EQ(std::string(IntToStr(n).view()), std::to_string(n));
}

// Accepts leading blanks, one sign and a "$" for hex, then digits up to the end; anything else
// gives 0, so a bad text cannot be told from "0". The low 16 bits are kept as a signed number:
// 40000 - 65536 = -25536. A decimal magnitude above 2147483647 gives 0, while hex may use all 32
// bits, so "$FFFFFFFF" is -1.
TEST(TextUtilsTest, StrToInt) {
  struct Case {
    const char* in;
    int16_t out;
  } cases[] = {
      {"", 0},
      {"  42", 42},
      {"42 ", 0},
      {"+7", 7},
      {"-7", -7},
      {"-", 0},
      {"+", 0},
      {"   ", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"  +$a", 10},
      {"$", 0},
      {"-$", 0},
      {"$1G", 0},
      {"$-1", 0},
      {"0x1F", 0},
      {"1F", 0},
      {"--7", 0},
      {"- 7", 0},
      {"4 2", 0},
      {"\t5", 0},
      {"0", 0},
      {"007", 7},
      {"32767", 32767},
      {"32768", -32768},
      {"40000", -25536},
      {"65536", 0},
      {"65537", 1},
      {"-65537", -1},
      {"2147483647", -1},
      {"2147483648", 0},
      {"2147483649", 0},  // over the limit, though its low 16 bits are 1
      {"-2147483648", 0},
      {"99999999999999999999", 0},
      {"$FFFF", -1},
      {"$10001", 1},
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"$100000001", 0},  // more than 32 bits, though its low 16 bits are 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(StrToInt(Text(c.in)), c.out) << "[" << c.in << "]";
}

// 0 means not found, which is free for that use because the first character is at 1.
TEST(TextUtilsTest, LastPos) {
  struct Case {
    char c;
    std::string in;
    uint8_t out;
  } cases[] = {
      {' ', "a b c", 4}, {' ', "abc", 0},        {' ', "", 0},
      {'a', "abc", 1},   {'z', k255 + "z", 255}, {'\0', std::string("a\0b", 3), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastPos(c.c, Text(c.in)), c.out) << "[" << c.in << "]";
  }
}

// Results keep their low 16 bits, so 2^15 comes out as -32768 and 2^16 as 0. The sign of the
// exponent is ignored: 2^-3 gives 8. Exponent -32768 is there because its magnitude does not fit
// in an int16_t.
TEST(TextUtilsTest, Power) {
  struct Case {
    int16_t b, e, out;
  } cases[] = {
      {16, 3, 4096}, {16, 0, 1},  {2, 15, -32768}, {2, 16, 0},      {2, -3, 8},
      {0, 0, 1},     {-2, 3, -8}, {-1, -32768, 1}, {3, 11, -19461},  // 177147 keeps its
                                                                     // low 16 bits,
                                                                     // 0xB3FB
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Power(c.b, c.e), c.out) << c.b << "^" << c.e;
  }
}

TEST(TextUtilsTest, LineToBuffer) {
  const std::string full = k255 + "z";
  for (const std::string& s : {std::string(), std::string("abc"), full}) {
    SCOPED_TRACE(s.size());
    LineBuffer buf;
    // Without this fill, bytes that LineToBuffer failed to clear might happen to be 0 and pass the
    // last loop.
    std::memset(&buf, 0xAA, sizeof buf);  // whatever the caller's buffer held before
    LineToBuffer(Text(s), &buf);
    // The count includes the closing CR: 1 for an empty text, 4 for "abc" and 256 for the full
    // one, which is more than a uint8_t can hold.
    ASSERT_EQ(buf.count, s.size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.bytes), s.size()), s);
    EXPECT_EQ(buf.bytes[s.size()], 0x0D);
    for (std::size_t i = s.size() + 1; i < sizeof buf.bytes; ++i) {
      ASSERT_EQ(buf.bytes[i], 0) << "byte " << i;
    }
  }
}

}  // namespace
