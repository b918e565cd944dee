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
#include "platform/platform_fixture.h"
#include "support/captured_console.h"
#include "support/e2e.h"

namespace {

class MsgWriterInProcess : public PlatformTest {
 protected:
  void TearDown() override {
    MsgWriterClose(&w_);
    PlatformTest::TearDown();
  }

  // A writer into C:\dir, a directory that is made for it.
  void Open(const std::string& dir = "NETMAIL") {
    d_.MakeDir(dir);
    NodeAddress own;
    own.Net = 280;
    own.Node = 1;
    MsgWriterOpen(DirText("C:\\" + dir), own, &w_);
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

// POLL's message to 104/56.
OutgoingMsg Poll() {
  OutgoingMsg m;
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
// to their fields with a NUL, the kludge and the tear line in the body.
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
  EXPECT_EQ(s.body,
            "\x01"
            "FLAGS IMM\r\n" +
                kTearLine);
  EXPECT_EQ(w_.NextNumber, 2);

  // A kludge is cut with its "^AFLAGS " to 255 bytes.
  m.Subject = Text("C:\\FILES\\B.ZIP");
  m.FlagsKludge = Text(std::string(255, 'k'));
  m.TearLine = false;
  Write(m);
  EXPECT_EQ(Msg("NETMAIL/2.MSG").body,
            "\x01"
            "FLAGS " +
                std::string(248, 'k'));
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

// Only Subject (all 72 bytes), DestNet and DestNode decide; the zone is not
// stored.
TEST_F(MsgWriterInProcess, DuplicateRules) {
  struct Case {
    std::string stored_subject;  // the Subject field's bytes
    int net, node;
    std::string subject;  // of the new message
    int zone, dest_net;   // of the new message; its node is 56
    bool duplicate;
  } cases[] = {
      {"FILE.ZIP", 104, 56, "FILE.ZIP", 0, 104, true},
      {"FILE.ZIP", 104, 56, "FILE.ZIP", 3, 104, true},
      {"FILE.ZIP", 104, 56, "file.zip", 0, 104, false},
      {std::string("FILE.ZIP\0junk", 13), 104, 56, "FILE.ZIP", 0, 104, false},
      {"FILE.ZIP", 105, 56, "FILE.ZIP", 0, 104, false},
      {"FILE.ZIP", 104, 57, "FILE.ZIP", 0, 104, false},
      {"FILE.ZIP", -1, 56, "FILE.ZIP", 0, -1, true},
      // The sender, the attribute and the text play no part.
      {"Just POLLing around!", 104, 56, "Just POLLing around!", 0, 104, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject + " " + std::to_string(c.net) + "/" + std::to_string(c.node));
    const std::string dir = "MAIL" + std::to_string(++n);
    d_.Write(dir + "/1.MSG", StoredMsgBytes(c.stored_subject, c.net, c.node, 0x0591,
                                            "text\r", "Someone"));
    Open(dir);
    OutgoingMsg m = Poll();
    m.Subject = Text(c.subject);
    m.Dest.Zone = static_cast<uint8_t>(c.zone);
    m.Dest.Net = static_cast<int16_t>(c.dest_net);
    const std::string net_node = std::to_string(c.dest_net) + "/56";
    EXPECT_EQ(Write(m), c.duplicate ? DuplicateLines(net_node, c.subject)
                                    : Crlf({CreatingLine("NORMAL", 2, net_node)}));
    EXPECT_EQ(d_.List(dir).size(), c.duplicate ? 1u : 2u);
  }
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
