// The bounded text type: every store and every append keeps at most the
// field's capacity (255 for a text, 40 for a directory field) and cuts the rest.
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text whose every position differs from its neighbours, so that a cut in
// the wrong place or a shifted copy shows up in the compared bytes.
std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s.push_back(static_cast<char>('!' + i % 90));
  return s;
}

TEST(TextTest, StoreKeepsTheLeadingCharactersThatFit) {
  for (std::size_t n : {0u, 1u, 39u, 40u, 41u, 254u, 255u, 256u, 300u}) {
    SCOPED_TRACE(n);
    const std::string s = Pattern(n);
    Text t(s);
    DirText d(s);
    EXPECT_EQ(t.view(), s.substr(0, 255));
    EXPECT_EQ(d.view(), s.substr(0, 40));
  }
}

TEST(TextTest, StoreBetweenCapacitiesCutsOnlyWhenNarrowing) {
  const Text wide(Pattern(100));
  DirText narrow = wide;
  EXPECT_EQ(narrow.view(), Pattern(40));
  Text back = narrow;
  EXPECT_EQ(back.view(), Pattern(40));
  narrow = Text(Pattern(60));  // assignment into an existing field cuts as well
  EXPECT_EQ(narrow.view(), Pattern(40));
}

TEST(TextTest, CharactersAreBytes) {
  const std::string bytes("a\0b\xff\x80 \t", 7);
  const Text t(bytes);
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t.view(), bytes);
  EXPECT_EQ(t.At(2), '\0');
  EXPECT_EQ(t.At(4), '\xff');
}

TEST(TextTest, AppendCutsAtCapacity) {
  struct Case {
    std::size_t start, added;
  };
  for (const Case& c :
       {Case{0, 40}, Case{10, 30}, Case{10, 31}, Case{39, 5}, Case{40, 1}, Case{0, 41}}) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.added);
    const std::string all = Pattern(c.start + c.added);
    DirText d(all.substr(0, c.start));
    d.Append(std::string_view(all).substr(c.start));
    EXPECT_EQ(d.view(), all.substr(0, 40));
  }

  Text t(Pattern(254));
  t.Append('x');
  t.Append('y');
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.At(255), 'x');

  DirText d(Pattern(30));
  d.Append(Text(Pattern(255)));  // a wider text appended to a narrow one
  EXPECT_EQ(d.view(), Pattern(30) + Pattern(10));
}

TEST(TextTest, StoringAPartOfItselfKeepsThatPart) {
  Text t(Pattern(200));
  t.Assign(t.view().substr(3));
  EXPECT_EQ(t.view(), Pattern(200).substr(3));

  DirText d(Pattern(40));
  d.Assign(d.view());
  EXPECT_EQ(d.view(), Pattern(40));
}

}  // namespace
