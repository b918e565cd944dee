// The writer's console lines to the byte, at the ends of their numbers.
#include "msg/msg_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console_text.h"

namespace {

MsgHeader To(int16_t net, int16_t node) {
  MsgHeader h;
  ClearMsgHeader(&h);
  h.DestNet = net;
  h.DestNode = node;
  return h;
}

TEST(MsgLinesTest, CreatingLine) {
  struct Case {
    char letter;
    int16_t number, net, node;
    std::string line;
  } cases[] = {
      {'C', 12, 104, 56, "Creating CRASH MSG attach file 12.MSG for (104/56)"},
      {'H', 1, 0, 0, "Creating HOLD MSG attach file 1.MSG for (0/0)"},
      {'D', 32767, 32767, -32768,
       "Creating DIRECT MSG attach file 32767.MSG for (32767/-32768)"},
      {'I', 9, -1, 10, "Creating IMMEDIATE MSG attach file 9.MSG for (-1/10)"},
      // The letter is compared exactly: only capitals name a flavour.
      {'h', 100, 1, 1, "Creating NORMAL MSG attach file 100.MSG for (1/1)"},
      {'F', 2, 1, 1, "Creating NORMAL MSG attach file 2.MSG for (1/1)"},
      {'\0', 3, 1, 1, "Creating NORMAL MSG attach file 3.MSG for (1/1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out = "before\r\n";
    AddCreatingLine(c.letter, c.number, To(c.net, c.node), &out);
    EXPECT_EQ(out, "before\r\n" + c.line + "\r\n");
  }
}

// The subject is printed whole, even where the line passes 255 characters.
TEST(MsgLinesTest, DuplicateLinesPrintTheSubjectInFull) {
  const std::string subject(255, 's');
  std::string out;
  AddDuplicateLines(Text(subject), To(-5, 300), &out);
  EXPECT_EQ(out, DuplicateLines("-5/300", subject));
}

}  // namespace
