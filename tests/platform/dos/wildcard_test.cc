// The 8.3 form and DOS pattern matching.
#include "platform/dos/wildcard.h"

#include <gtest/gtest.h>

TEST(WildcardTest, EightDotThree) {
  struct Case {
    const char* name;
    bool fits;
  } cases[] = {
      {"A", true},
      {"ABCDEFGH", true},
      {"ABCDEFGH.ABC", true},
      {"A.", true},
      {"ABCDEFGHI", false},
      {"A.ABCD", false},
      {"A.B.C", false},
      {".PROFILE", false},
      {".AB", false},
      {"ABCDEFGHI.A", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsEightDotThree(c.name), c.fits) << c.name;
}

TEST(WildcardTest, Matching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.?LO", "00680038.CLO", true},
      {"*.?LO", "00680038.clo", true},  // case is ignored
      {"*.?LO", "00680038.LO", false},  // ? stands for the first position, not none
      {"*.SU?", "00680038.SU0", true},
      {"*.SU?", "00680038.SU", true},  // ? matches nothing at the end of the extension
      {"*.SU?", "00680038.S", false},
      {"AB?", "AB", true},  // and at the end of the name
      {"AB?", "ABC", true},
      {"AB?", "ABCD", false},
      {"A?C", "AC", false},
      {"*.MSG", "12.MSG", true},
      {"*", "README", true},  // no extension in the pattern: only names without one
      {"*", "README.TXT", false},
      {"*.*", "README", true},
      {"*.*", "A.B", true},
      {"A*B.*", "AXYZ.TXT", true},  // after *, the rest of the name part is ignored
      {"????????.???", "ABCDEFGH.ABC", true},
      {"12.MSG", "12.msg", true},
      {"12.MSG", "120.MSG", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}
