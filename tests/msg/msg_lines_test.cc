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
    HeldLines out;
    out.console = "before\r\n";
    AddCreatingLine(c.letter, c.number, To(c.net, c.node), &out);
    EXPECT_EQ(out.console, "before\r\n" + c.line + "\r\n");
    EXPECT_EQ(out.logged, c.line + "\r\n");
  }
}

// The subject is printed whole, even where the line passes 255 characters;
// the run log keeps the two lines with words.
TEST(MsgLinesTest, DuplicateLinesPrintTheSubjectInFull) {
  const std::string subject(255, 's');
  HeldLines out;
  AddDuplicateLines(Text(subject), To(-5, 300), &out);
  EXPECT_EQ(out.console, DuplicateLines("-5/300", subject));
  EXPECT_EQ(out.logged, "NetMail message already exists for (-5/300)\r\nwith " + subject +
                            " in the subject line.\r\n");
}

// The WITH text's announcement and prompt are shown, not logged; a missing
// text is logged.
TEST(MsgLinesTest, WithTextLinesAndTheLog) {
  HeldLines con;
  AddAppendingLines(Text("CON"), &con);
  EXPECT_EQ(
      con.console,
      "Appending CON to NetMail Message.\r\n\r\n\r\n"
      "Now enter your NetMail message.  End each line with a carriage return.\r\n"
      "On a line by itself, press CTRL-Z followed by <ENTER> to save message.\r\n\r\n");
  EXPECT_EQ(con.logged, "");
  HeldLines missing;
  AddTextMissingLines(Text("NOTES.TXT"), &missing);
  EXPECT_EQ(missing.console, "\r\nMessage text NOTES.TXT does not exist.\r\n");
  EXPECT_EQ(missing.logged, "Message text NOTES.TXT does not exist.\r\n");
}

}  // namespace
