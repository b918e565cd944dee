// The message writer called in this process, as the commands call it: what
// each field of the message record becomes in the file, the numbering, the
// duplicate check and the lines of a WITH text. What ends the run (the error
// stops, the run-time error report) goes through the program, in
// msg_writer_test.cc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msg/msg_header.h"
#include "msg/msg_writer.h"
#include "support/captured_console.h"
#include "support/e2e.h"
#include "support/platform_fixture.h"

namespace {

class MsgWriterInProcess : public PlatformTest {
 protected:
  void TearDown() override {
    MsgWriterClose(&w_);
    PlatformTest::TearDown();
  }

  // A writer of node 2:280/1 into C:\dir, a directory that is made for it.
  void Open(const std::string& dir = "NETMAIL",
            const MsgOptions& options = MsgOptions()) {
    d_.MakeDir(dir);
    NodeAddress own;
    own.Zone = 2;
    own.Net = 280;
    own.Node = 1;
    MsgWriterOpen(DirText("C:\\" + dir), own, options, CommitMode::kImmediate, &w_);
  }
  // Writes msg; gives what the writer printed.
  std::string Write(const OutgoingMsg& msg) {
    CapturedConsole console;
    WriteAttachMsg(msg, &w_);
    return console.Text();
  }
  StoredMsg Msg(const std::string& rel) {
    StoredMsg m;
    EXPECT_TRUE(ParseStoredMsg(d_.Read(rel), &m)) << rel;
    return m;
  }

  MsgWriter w_;
};

// POLL's message to 104/56 in the own zone.
OutgoingMsg Poll() {
  OutgoingMsg m;
  m.Dest.Zone = 2;
  m.Dest.Net = 104;
  m.Dest.Node = 56;
  m.FlavourLetter = 'F';
  m.FromName = Text(kMailerName);
  m.ToName = Text("SysOp");
  m.Subject = Text("Just POLLing around!");
  m.AttributeBase = kMsgBit10;
  return m;
}

// Every field of the record lands where it belongs: names and subject cut
// to their fields with a NUL, the kludge lines (the other zone's INTL first)
// and the tear line in the body.
TEST_F(MsgWriterInProcess, RecordFieldsByteForByte) {
  Open();
  OutgoingMsg m = Poll();
  m.Dest.Zone = 3;
  m.FlavourLetter = 'H';
  m.FromName = Text(std::string(40, 'f'));
  m.ToName = Text("Joe Smith");
  m.Subject = Text("C:\\FILES\\A.ZIP");
  m.AttributeBase = kMsgFileAttached | kMsgBit10 | kMsgHoldForPickup;
  m.FlagsKludge = Text("IMM\r\n");
  m.TearLine = true;
  EXPECT_EQ(Write(m), Crlf({CreatingLine("HOLD", 1, "104/56")}));
  StoredMsg s = Msg("NETMAIL/1.MSG");
  EXPECT_EQ(s.raw.substr(0, 36), std::string(35, 'f') + '\0');
  EXPECT_EQ(s.raw.substr(36, 36), "Joe Smith" + std::string(27, '\0'));
  EXPECT_EQ(s.subject, "C:\\FILES\\A.ZIP");
  EXPECT_EQ(s.orig_net, 280);
  EXPECT_EQ(s.orig_node, 1);
  EXPECT_EQ(s.dest_net, 104);
  EXPECT_EQ(s.dest_node, 56);
  EXPECT_EQ(s.attribute, 0x0791u);
  const std::string intl = "\x01INTL 3:104/56 2:280/1\r";
  EXPECT_EQ(s.body, intl +
                        "\x01"
                        "FLAGS IMM\r\n" +
                        kTearLine);
  EXPECT_EQ(w_.NextNumber, 2);

  // A kludge is cut with its "^AFLAGS " to 255 bytes, then ends with CR.
  m.Subject = Text("C:\\FILES\\B.ZIP");
  m.FlagsKludge = Text(std::string(255, 'k'));
  m.TearLine = false;
  Write(m);
  EXPECT_EQ(Msg("NETMAIL/2.MSG").body, intl +
                                           "\x01"
                                           "FLAGS " +
                                           std::string(248, 'k') + "\r");
}

// The points of both ends and the options of the writer: FMPT, TOPT, INTL on
// a message to the own zone, MSGID, and 1.MSG left free.
TEST_F(MsgWriterInProcess, PointsAndOptions) {
  MsgOptions options;
  options.IntlAlways = true;
  options.MsgId = true;
  options.KeepMsg1 = true;
  d_.MakeDir("NETMAIL");
  NodeAddress own;
  own.Zone = 2;
  own.Net = 280;
  own.Node = 1;
  own.Point = 5;
  MsgWriterOpen(DirText("C:\\NETMAIL"), own, options, CommitMode::kImmediate, &w_);
  OutgoingMsg m = Poll();
  m.Dest.Point = 7;
  m.FlagsKludge = Text("TFS");
  EXPECT_EQ(Write(m), Crlf({CreatingLine("NORMAL", 2, "104/56")}));
  const std::string body = Msg("NETMAIL/2.MSG").body;
  const std::string head =
      "\x01INTL 2:104/56 2:280/1\r\x01"
      "FMPT 5\r\x01TOPT 7\r\x01MSGID: 2:280/1.5 ";
  ASSERT_EQ(body.substr(0, head.size()), head);
  EXPECT_EQ(body.substr(head.size() + 8),
            "\r\x01"
            "FLAGS TFS\r");
}

// The first number is one more than the highest number among the ordinary
// *.MSG files; a taken number (here a directory) is passed by.
TEST_F(MsgWriterInProcess, Numbering) {
  struct Case {
    std::vector<std::string> files;  // ending in "/": a directory
    int expected;
  } cases[] = {
      {{}, 1},
      {{"1.MSG", "2.MSG", "10.MSG"}, 11},
      {{"1.MSG", "5.MSG"}, 6},
      {{"007.MSG"}, 8},
      {{"$1F.MSG"}, 32},
      {{"ABC.MSG", "3.MSG"}, 4},
      {{"-5.MSG"}, 1},
      {{"12.msg"}, 13},
      {{"3.MSG", "99.MSG/"}, 4},
      {{".99.MSG", "3.MSG"}, 4},
      {{"4.TXT", "3.MSG"}, 4},
      // 99.MSG is no message but its name is taken: 100.MSG is made.
      {{"98.MSG", "99.MSG/"}, 100},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& f : c.files)
      trace += f + " ";
    SCOPED_TRACE(trace);
    const std::string dir = "MAIL" + std::to_string(++n);
    for (const std::string& f : c.files) {
      if (f.back() == '/') {
        d_.MakeDir(dir + "/" + f);
      } else {
        d_.Write(dir + "/" + f, StoredMsgBytes("OTHER", 1, 1));
      }
    }
    Open(dir);
    EXPECT_EQ(Write(Poll()), Crlf({CreatingLine("NORMAL", c.expected, "104/56")}));
    EXPECT_TRUE(d_.Exists(dir + "/" + std::to_string(c.expected) + ".MSG"));
  }
}

// Within a run the numbers follow each other; a duplicate uses up none.
TEST_F(MsgWriterInProcess, DuplicateInTheSameRunUsesNoNumber) {
  d_.Write("NETMAIL/7.MSG", StoredMsgBytes("OTHER", 1, 1));
  Open();
  OutgoingMsg m = Poll();
  std::string console;
  for (const char* subject : {"C:\\A.ZIP", "C:\\A.ZIP", "C:\\B.ZIP"}) {
    m.Subject = Text(subject);
    console += Write(m);
  }
  EXPECT_EQ(console, Crlf({CreatingLine("NORMAL", 8, "104/56")}) +
                         DuplicateLines("104/56", "C:\\A.ZIP") +
                         Crlf({CreatingLine("NORMAL", 9, "104/56")}));
  EXPECT_EQ(d_.List("NETMAIL"), (std::vector<std::string>{"7.MSG", "8.MSG", "9.MSG"}));
  EXPECT_EQ(Msg("NETMAIL/9.MSG").subject, "C:\\B.ZIP");
}

// Subject (up to its first NUL), DestNet and DestNode decide, and the zone
// and point of the stored message's INTL and TOPT kludges at the start of its
// text: without them it is for the node itself in the own zone (2).
TEST_F(MsgWriterInProcess, DuplicateRules) {
  const std::string crashmail_kludges =
      "\x01INTL 3:104/56 2:280/9\r\x01MSGID: 2:280/9 2cd95000\r\x01TOPT 7\r";
  struct Case {
    std::string stored_subject;  // the Subject field's bytes
    int net, node;
    std::string stored_body;
    std::string subject;        // of the new message
    int zone, dest_net, point;  // of the new message; its node is 56
    bool duplicate;
  } cases[] = {
      {"FILE.ZIP", 104, 56, "text\r", "FILE.ZIP", 2, 104, 0, true},
      {"FILE.ZIP", 104, 56, "text\r", "FILE.ZIP", 3, 104, 0, false},
      {"FILE.ZIP", 104, 56, "text\r", "FILE.ZIP", 2, 104, 7, false},
      {"FILE.ZIP", 104, 56, "\x01INTL 3:104/56 2:280/1\rtext\r", "FILE.ZIP", 3, 104, 0,
       true},
      {"FILE.ZIP", 104, 56, "\x01INTL 3:104/56 2:280/1\r", "FILE.ZIP", 2, 104, 0, false},
      {"FILE.ZIP", 104, 56, "\x01INTL 2:104/56 2:280/1\r", "FILE.ZIP", 2, 104, 0, true},
      {"FILE.ZIP", 104, 56, "\x01TOPT 7\r", "FILE.ZIP", 2, 104, 7, true},
      {"FILE.ZIP", 104, 56, "\x01TOPT 7\r", "FILE.ZIP", 2, 104, 8, false},
      {"FILE.ZIP", 104, 56, "\x01TOPT 7\r", "FILE.ZIP", 2, 104, 0, false},
      {"FILE.ZIP", 104, 56, crashmail_kludges, "FILE.ZIP", 3, 104, 7, true},
      {"FILE.ZIP", 104, 56, crashmail_kludges, "FILE.ZIP", 3, 104, 0, false},
      // An old message: the flag kludge without its CR, then the end.
      {"FILE.ZIP", 104, 56,
       "\x01"
       "FLAGS TFS",
       "FILE.ZIP", 2, 104, 0, true},
      // Kludge lines count only at the start of the text.
      {"FILE.ZIP", 104, 56, "text\r\x01INTL 3:104/56 2:280/1\r", "FILE.ZIP", 2, 104, 0,
       true},
      {"FILE.ZIP", 104, 56, "\x01INTL 3:104/56 2:280/1\r", "file.zip", 3, 104, 0, false},
      // Bytes that another program left behind the subject's NUL do not count.
      {std::string("FILE.ZIP\0junk", 13), 104, 56, "", "FILE.ZIP", 2, 104, 0, true},
      {"FILE.ZIP", 105, 56, "", "FILE.ZIP", 2, 104, 0, false},
      {"FILE.ZIP", 104, 57, "", "FILE.ZIP", 2, 104, 0, false},
      {"FILE.ZIP", 32767, 56, "", "FILE.ZIP", 2, 32767, 0, true},
      // The sender, the attribute and the rest of the text play no part.
      {"Just POLLing around!", 104, 56, "text\r", "Just POLLing around!", 2, 104, 0,
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject + " " + std::to_string(c.zone) + ":" +
                 std::to_string(c.dest_net) + "/56." + std::to_string(c.point) +
                 " stored " + c.stored_body);
    const std::string dir = "MAIL" + std::to_string(++n);
    d_.Write(dir + "/1.MSG", StoredMsgBytes(c.stored_subject, c.net, c.node, 0x0591,
                                            c.stored_body, "Someone"));
    Open(dir);
    OutgoingMsg m = Poll();
    m.Subject = Text(c.subject);
    m.Dest.Zone = static_cast<uint16_t>(c.zone);
    m.Dest.Net = static_cast<int16_t>(c.dest_net);
    m.Dest.Point = static_cast<int16_t>(c.point);
    const std::string net_node = std::to_string(c.dest_net) + "/56";
    EXPECT_EQ(Write(m), c.duplicate ? DuplicateLines(net_node, c.subject)
                                    : Crlf({CreatingLine("NORMAL", 2, net_node)}));
    EXPECT_EQ(d_.List(dir).size(), c.duplicate ? 1u : 2u);
  }
}

// Several stored messages share a subject, net and node in different zones:
// each zone finds its own, and a message written in the run counts at once.
TEST_F(MsgWriterInProcess, DuplicateAmongMessagesOfOneNodeInSeveralZones) {
  const std::string subject = "C:\\FILES\\NEWS.ZIP";
  d_.Write("NETMAIL/1.MSG", StoredMsgBytes(subject, 104, 56, 0x0591,
                                           "\x01INTL 1:104/56 2:280/1\r", "Someone"));
  d_.Write("NETMAIL/2.MSG", StoredMsgBytes(subject, 104, 56, 0x0591,
                                           "\x01INTL 3:104/56 2:280/1\r", "Someone"));
  Open();
  OutgoingMsg m = Poll();
  m.Subject = Text(subject);
  std::string console;
  for (uint16_t zone : std::initializer_list<uint16_t>{3, 4, 1, 4, 2}) {
    m.Dest.Zone = zone;
    console += Write(m);
  }
  EXPECT_EQ(console, DuplicateLines("104/56", subject) +
                         Crlf({CreatingLine("NORMAL", 3, "104/56")}) +
                         DuplicateLines("104/56", subject) +
                         DuplicateLines("104/56", subject) +
                         Crlf({CreatingLine("NORMAL", 4, "104/56")}));
  EXPECT_EQ(Msg("NETMAIL/3.MSG").body.substr(0, 23), "\x01INTL 4:104/56 2:280/1\r");
}

// A subject is stored as its first 71 bytes and a NUL; the duplicate lines
// print it in full.
TEST_F(MsgWriterInProcess, LongSubjectIsCutButPrintedInFull) {
  Open();
  OutgoingMsg m = Poll();
  const std::string name(100, 'N');
  m.Subject = Text(name);
  Write(m);
  EXPECT_EQ(Msg("NETMAIL/1.MSG").raw.substr(72, 72), std::string(71, 'N') + '\0');
  EXPECT_EQ(Write(m), DuplicateLines("104/56", name));
  EXPECT_EQ(d_.List("NETMAIL"), std::vector<std::string>{"1.MSG"});
}

// The lines of a WITH text: each at most 255 characters and a CR.
TEST_F(MsgWriterInProcess, WithTextLines) {
  const std::string l255(255, 'a');
  const std::string l300(300, 'b');
  struct Case {
    std::string text;
    std::string body;  // before the tear line
  } cases[] = {
      {"Hello\r\nBye\r\n", "Hello\rBye\r"},
      {l255 + "\r\n", l255 + "\r"},
      {l300 + "\r\nnext\r\n", l300.substr(0, 255) + "\rnext\r"},
      {"", ""},
      {"\r\n\r\n", "\r\r"},
      // A lone LF is a character of the line; the last line needs no CR.
      {"a\nb\r\nlast", "a\nb\rlast\r"},
      // Ctrl-Z ends the text.
      {"one\r\n\x1atwo\r\n", "one\r"},
  };
  Open();
  OutgoingMsg m = Poll();
  m.TearLine = true;
  m.WithText = true;
  m.WithTextPath = Text("note.txt");
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    d_.Write("note.txt", c.text);
    m.Subject = Text("C:\\X" + std::to_string(++number) + ".ZIP");
    EXPECT_EQ(Write(m), Crlf({CreatingLine("NORMAL", number, "104/56"),
                              "Appending NOTE.TXT to NetMail Message.", ""}));
    EXPECT_EQ(Msg("NETMAIL/" + std::to_string(number) + ".MSG").body, c.body + kTearLine);
  }

  // A text that does not exist is reported, and the message goes without it.
  m.WithTextPath = Text("GONE.TXT");
  m.Subject = Text("C:\\GONE.ZIP");
  EXPECT_EQ(Write(m), Crlf({CreatingLine("NORMAL", number + 1, "104/56"), "",
                            "Message text GONE.TXT does not exist."}));
  EXPECT_EQ(Msg("NETMAIL/" + std::to_string(number + 1) + ".MSG").body, kTearLine);
}

}  // namespace
