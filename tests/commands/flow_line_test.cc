// One flow-file line taken apart: each mark, marks in a row, the line end.
#include "commands/flow_line.h"

#include <gtest/gtest.h>

#include <string>

TEST(FlowLineTest, MarksAndLineEnds) {
  struct Case {
    std::string line;
    bool sent;
    const char* flags;
    const char* subject;
  } cases[] = {
      {"C:\\OUT\\A.SU0", true, "", "C:\\OUT\\A.SU0"},
      {"#C:\\OUT\\A.SU0\r\n", true, "TFS", "C:\\OUT\\A.SU0"},
      {"^C:\\OUT\\A.SU0\r\n", true, "KFS", "C:\\OUT\\A.SU0"},
      {"-C:\\OUT\\A.SU0", true, "KFS", "C:\\OUT\\A.SU0"},
      {"@C:\\OUT\\A.SU0", true, "", "C:\\OUT\\A.SU0"},
      {"~C:\\OUT\\A.SU0", false, "", ""},
      {"!a comment", false, "", ""},
      {"", true, "", ""},
      // Every leading # goes, then every leading ^; not the other way round.
      {"##^^X", true, "TFS", "X"},
      {"^#X", true, "KFS", "#X"},
      {"#^#X", true, "TFS", "#X"},
      {"###", true, "TFS", ""},
      // "-" and "@" are one character.
      {"--X", true, "KFS", "-X"},
      {"@#X", true, "", "#X"},
      // Every LF at the end goes, then every CR; blanks stay.
      {"X \r\r\n\n", true, "", "X "},
      {"X\n\r", true, "", "X\n"},
      {"\r\n", true, "", ""},
      {"^\r", true, "KFS", ""},
  };
  for (const Case& c : cases) {
    Text flags("junk");
    Text subject("junk");
    EXPECT_EQ(SplitFlowLine(Text(c.line), &flags, &subject), c.sent) << c.line;
    EXPECT_EQ(flags.view(), c.flags) << c.line;
    EXPECT_EQ(subject.view(), c.subject) << c.line;
  }
}
