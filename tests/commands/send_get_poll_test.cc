// SEND, GET and POLL run end to end on a temporary drive: the console lines,
// the stored message byte by byte, the WITH rule, the three stops, and the
// making absolute of the file to send.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

// What a message from this zone-2 node to 1:234/56 begins with.
const std::string kIntl = "\x01INTL 1:234/56 2:280/1\r";

std::string Appending(std::string_view upper_name) {
  return Crlf({"Appending " + std::string(upper_name) + " to NetMail Message.", ""});
}

// A node whose sysop is Joe Sysop, with a file to send and a text to append.
void SetUpNode(const TempDrive& d) {
  MakeNode(d, Crlf({"SYSOP joe  sysop"}));
  d.Write("X.ZIP", "zip");
  d.Write("NOTE.TXT", Crlf({"Hello", "Bye"}));
}

class SendGetPollTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpNode(d_); }

  RunResult Run(const std::vector<std::string>& args, const RunOptions& opt = {}) {
    RunResult r = RunDovrake(d_, args, opt);
    EXPECT_EQ(r.exit_code, 0);
    return r;
  }
  StoredMsg Msg(int number) {
    StoredMsg m;
    EXPECT_TRUE(
        ParseStoredMsg(d_.Read("NETMAIL/" + std::to_string(number) + ".MSG"), &m));
    return m;
  }

  TempDrive d_;
};

// Each command's one message: sender, receiver, subject, attribute word and
// body, and the console lines around it.
TEST_F(SendGetPollTest, WritesOneMessagePerCommand) {
  struct Case {
    std::vector<std::string> args;
    std::string subject;
    std::string from;
    unsigned attribute;
    std::string body;
    std::string console;  // between the "Creating" line and the run summary
  };
  const Case cases[] = {
      {{"SEND", "1:234/56", "X.ZIP"},
       "C:\\X.ZIP",
       "Joe  Sysop",
       0x0591,
       kIntl + kTearLine,
       ""},
      // The words in any case; the zone from PRIMARY_ZONE; the file as typed.
      {{"send", "234/56", "x.zip"}, "C:\\x.zip", "Joe  Sysop", 0x0591, kTearLine, ""},
      {{"GET", "1:234/56", "FILES*.ZIP"},
       "FILES*.ZIP",
       "Joe  Sysop",
       0x0D81,
       kIntl + kTearLine,
       ""},
      // Every name up to the end of the line, in one request.
      {{"GET", "1:234/56", "ALLFILES", "NODELIST.ZIP", "files*.zip"},
       "ALLFILES NODELIST.ZIP files*.zip",
       "Joe  Sysop",
       0x0D81,
       kIntl + kTearLine,
       ""},
      // GET needs only the address; the subject is then empty.
      {{"Get", "2:234/56"}, "", "Joe  Sysop", 0x0D81, kTearLine, ""},
      // POLL ignores what follows the address, WITH included.
      {{"POLL", "1:234/56", "WITH", "NOTE.TXT"},
       "Just POLLing around!",
       "ARCmail",
       0x0581,
       kIntl,
       ""},
      // A configuration file named in front moves every position by one.
      {{"DOVRAKE.CFG", "SEND", "1:234/56", "X.ZIP", "WITH", "NOTE.TXT"},
       "C:\\X.ZIP",
       "Joe  Sysop",
       0x0591,
       kIntl + "Hello\rBye\r" + kTearLine,
       Appending("NOTE.TXT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDrive fresh;  // each command on a node of its own
    SetUpNode(fresh);
    RunResult r = RunDovrake(fresh, c.args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)),
              ReadingText("DOVRAKE.CFG") + Crlf({CreatingLine("NORMAL", 1, "234/56")}) +
                  c.console + FinishText());
    ASSERT_EQ(fresh.List("NETMAIL"), std::vector<std::string>{"1.MSG"});
    StoredMsg m;
    ASSERT_TRUE(ParseStoredMsg(fresh.Read("NETMAIL/1.MSG"), &m));
    EXPECT_EQ(m.from, c.from);
    EXPECT_EQ(m.to, "SysOp");
    EXPECT_EQ(m.subject, c.subject);
    EXPECT_EQ(m.attribute, c.attribute);
    EXPECT_EQ(m.dest_net, 234);
    EXPECT_EQ(m.dest_node, 56);
    EXPECT_EQ(m.orig_net, 280);
    EXPECT_EQ(m.orig_node, 1);
    EXPECT_EQ(m.body, c.body);
    // Nothing but the text fields and the numbers above is set in the header.
    EXPECT_EQ(m.raw.substr(m.from.size(), 36 - m.from.size()),
              std::string(36 - m.from.size(), '\0'));
    EXPECT_EQ(m.fill, std::string(8, '\0'));
    EXPECT_EQ(m.times_read + m.cost + m.reply_to + m.next_reply, 0);
  }
}

// WITH is the word at p + 3 in any case; p + 4 names the text, as typed.
TEST_F(SendGetPollTest, WithRule) {
  struct Case {
    std::vector<std::string> args;
    std::string body_before_tear;
    std::string console;
  };
  const Case cases[] = {
      {{"send", "1:234/56", "x.zip", "with", "note.txt"},
       "Hello\rBye\r",
       Appending("NOTE.TXT")},
      {{"GET", "1:234/56", "X.ZIP", "With", "NOTE.TXT", "EXTRA"},
       "Hello\rBye\r",
       Appending("NOTE.TXT")},
      // GET's names run up to WITH, wherever it stands.
      {{"GET", "1:234/56", "A.ZIP", "B.ZIP", "with", "NOTE.TXT", "EXTRA"},
       "Hello\rBye\r",
       Appending("NOTE.TXT")},
      {{"GET", "1:234/56", "WITH", "NOTE.TXT"}, "Hello\rBye\r", Appending("NOTE.TXT")},
      // A word other than WITH at p + 3 is ignored, and with it what follows.
      {{"SEND", "1:234/56", "X.ZIP", "NOTE.TXT"}, "", ""},
      {{"SEND", "1:234/56", "X.ZIP", "ALSO", "NOTE.TXT"}, "", ""},
      // WITH at the end names an empty text, which does not exist; a missing
      // text is reported and the message is still written.
      {{"SEND", "1:234/56", "X.ZIP", "WITH"},
       "",
       Crlf({"", "Message text  does not exist."})},
      {{"SEND", "1:234/56", "X.ZIP", "WITH", "gone.txt"},
       "",
       Crlf({"", "Message text GONE.TXT does not exist."})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 3 ? c.args[3] : "no p+3");
    TempDrive fresh;  // each case on a node of its own
    SetUpNode(fresh);
    RunResult r = RunDovrake(fresh, c.args);
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)),
              ReadingText("DOVRAKE.CFG") + Crlf({CreatingLine("NORMAL", 1, "234/56")}) +
                  c.console + FinishText());
    StoredMsg m;
    ASSERT_TRUE(ParseStoredMsg(fresh.Read("NETMAIL/1.MSG"), &m));
    EXPECT_EQ(m.body, kIntl + c.body_before_tear + kTearLine);
  }
}

// WITH CON takes the text from standard input, up to a Ctrl-Z line.
TEST_F(SendGetPollTest, WithConReadsStandardInput) {
  RunOptions opt;
  opt.stdin_bytes = "Dear Joe,\nhere it is.\n\x1a\nnot this\n";
  RunResult r = Run({"SEND", "1:234/56", "X.ZIP", "WITH", "con"}, opt);
  EXPECT_EQ(AfterReading(r),
            Crlf({CreatingLine("NORMAL", 1, "234/56")}) + Appending("CON") +
                Crlf({"",
                      "Now enter your NetMail message.  End each line with a "
                      "carriage return.",
                      "On a line by itself, press CTRL-Z followed by <ENTER> to "
                      "save message.",
                      ""}) +
                FinishText());
  EXPECT_EQ(Msg(1).body, kIntl + "Dear Joe,\rhere it is.\r" + kTearLine);
}

// The stops print their lines and end the run at once: no message, no run
// summary, exit code 0.
TEST_F(SendGetPollTest, StopsWriteNothing) {
  const std::string missing = Crlf({"", "*** ERROR:  Missing parameters."});
  const std::string invalid = Crlf({"", "*** ERROR:  Invalid Address **", ""});
  const std::string not_found = Crlf({"", "*** ERROR:  File not found"});
  // A file whose full path, C:\ and 73 characters, would not fit a subject.
  const std::string long_dir = std::string(60, 'D');
  d_.Write(long_dir + "/LONGNAME.ZIP", "zip");
  auto too_long_line = [](const std::string& path) {
    return Crlf(
        {"", "*** ERROR:  Path too long for a subject (71 characters at most): " + path,
         ""});
  };
  const std::string too_long = too_long_line("C:\\" + long_dir + "\\LONGNAME.ZIP");
  // Over the 79 characters of a DOS path, which would be looked for cut.
  const std::string longer_dir = std::string(70, 'E');
  d_.Write(longer_dir + "/LONGNAME.ZIP", "zip");
  struct Case {
    std::vector<std::string> args;
    std::string console;
  };
  const Case cases[] = {
      {{"SEND", "1:234/56"}, missing},
      {{"POLL"}, missing},
      {{"GET"}, missing},
      // The configuration file in front: SEND at 2 now lacks its file.
      {{"DOVRAKE.CFG", "SEND", "1:234/56"}, missing},
      {{"SEND", "1:234", "X.ZIP"}, invalid},
      {{"POLL", "1:0/5"}, invalid},
      {{"GET", "junk", "X.ZIP"}, invalid},
      // Only plain decimal numbers in range make an address.
      {{"POLL", "2:280/abc"}, invalid},
      {{"POLL", "2:234/56x"}, invalid},
      {{"SEND", "2:99999/1", "X.ZIP"}, invalid},
      {{"GET", "1:234/56.x", "X.ZIP"}, invalid},
      {{"POLL", "0:234/56"}, invalid},
      {{"SEND", "1:234/56", "NOSUCH.ZIP"}, not_found},
      // A leading "\" gets the prefix as well: C:\\X.ZIP names nothing.
      {{"SEND", "1:234/56", "\\X.ZIP"}, not_found},
      // A drive letter is kept as typed, and drive D does not exist here.
      {{"SEND", "1:234/56", "D:X.ZIP"}, not_found},
      {{"SEND", "1:234/56", long_dir + "\\LONGNAME.ZIP"}, too_long},
      {{"SEND", "1:234/56", longer_dir + "\\LONGNAME.ZIP"},
       too_long_line("C:\\" + longer_dir + "\\LONGNAME.ZIP")},
      // GET's names together, blanks included, are 72 characters.
      {{"GET", "1:234/56", std::string(40, 'A'), std::string(31, 'B'), "WITH", "X"},
       too_long_line(std::string(40, 'A') + " " + std::string(31, 'B'))},
      // Too long is said whether or not the file exists.
      {{"SEND", "1:234/56", long_dir + "\\NOSUCH.ZIP"},
       too_long_line("C:\\" + long_dir + "\\NOSUCH.ZIP")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0]);
    RunResult r = Run(c.args);
    EXPECT_EQ(AfterReading(r), c.console);
    EXPECT_TRUE(d_.List("NETMAIL").empty());
  }
}

// The file is made absolute from the current directory; the root has no
// second "\"; a drive letter keeps the file as typed.
TEST_F(SendGetPollTest, MakesTheFileAbsolute) {
  d_.Write("MAIL/X.ZIP", "zip");
  d_.Write("DDRIVE/Y.ZIP", "zip");
  RunOptions in_mail;
  in_mail.cwd = "MAIL";
  RunOptions with_d;
  with_d.env = {{"DOVRAKE_DRIVE_D", d_.Host("DDRIVE")}};
  struct Case {
    std::vector<std::string> args;
    RunOptions opt;
    std::string config;
    std::string subject;
  };
  const Case cases[] = {
      {{"C:\\DOVRAKE.CFG", "SEND", "1:234/56", "X.ZIP"},
       in_mail,
       "C:\\DOVRAKE.CFG",
       "C:\\MAIL\\X.ZIP"},
      {{"SEND", "1:234/56", "X.ZIP"}, {}, "DOVRAKE.CFG", "C:\\X.ZIP"},
      {{"SEND", "1:234/56", "D:Y.ZIP"}, with_d, "DOVRAKE.CFG", "D:Y.ZIP"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    ++number;
    // Each to another node, so that no message is a duplicate of another.
    std::vector<std::string> args = c.args;
    args[args.size() - 2] = "1:234/" + std::to_string(number);
    RunResult r = Run(args, c.opt);
    EXPECT_EQ(AfterReading(r, c.config),
              Crlf({CreatingLine("NORMAL", number, "234/" + std::to_string(number))}) +
                  FinishText());
    EXPECT_EQ(Msg(number).subject, c.subject);
  }
}

// A message that already exists is not written again, and the run still
// ends as a completed one.
TEST_F(SendGetPollTest, DuplicateEndsThroughTheRunSummary) {
  Run({"SEND", "1:234/56", "X.ZIP"});
  RunResult r = Run({"SEND", "1:234/56@fidonet", "X.ZIP"});
  EXPECT_EQ(AfterReading(r), Crlf({"", "NetMail message already exists for (234/56)",
                                   "with C:\\X.ZIP in the subject line.", ""}) +
                                 FinishText());
  EXPECT_EQ(d_.List("NETMAIL"), std::vector<std::string>{"1.MSG"});
}

// Zones and points reach the message: another zone gets INTL, a point TOPT
// with its boss node in the header; point 0 is the node itself. The same
// subject to the same net and node in another zone or for another point is
// a message of its own.
TEST_F(SendGetPollTest, RoutesToZonesAndPoints) {
  struct Case {
    std::vector<std::string> args;
    std::string net_node;
    std::string body;
  };
  const Case cases[] = {
      {{"SEND", "2:280/5.7", "X.ZIP"}, "280/5", "\x01TOPT 7\r" + kTearLine},
      {{"SEND", "2:280/5.8", "X.ZIP"}, "280/5", "\x01TOPT 8\r" + kTearLine},
      {{"SEND", "2:280/5.0", "X.ZIP"}, "280/5", kTearLine},
      {{"SEND", "1:280/5", "X.ZIP"}, "280/5", "\x01INTL 1:280/5 2:280/1\r" + kTearLine},
      {{"SEND", "618:280/5.3@othernet", "X.ZIP"},
       "280/5",
       "\x01INTL 618:280/5 2:280/1\r\x01TOPT 3\r" + kTearLine},
      {{"POLL", "300:1/2"}, "1/2", "\x01INTL 300:1/2 2:280/1\r"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ++number;
    RunResult r = Run(c.args);
    EXPECT_EQ(AfterReading(r),
              Crlf({CreatingLine("NORMAL", number, c.net_node)}) + FinishText());
    StoredMsg m = Msg(number);
    EXPECT_EQ(std::to_string(m.dest_net) + "/" + std::to_string(m.dest_node), c.net_node);
    EXPECT_EQ(m.body, c.body);
  }
  // 2:280/5 is 2:280/5.0, which exists.
  RunResult r = Run({"SEND", "280/5", "X.ZIP"});
  EXPECT_EQ(AfterReading(r), Crlf({"", "NetMail message already exists for (280/5)",
                                   "with C:\\X.ZIP in the subject line.", ""}) +
                                 FinishText());
}

// A point as the own address: the header carries its boss node, FMPT the
// point. The opt-in keywords: INTL on every message, a MSGID with a serial of
// its own for each message, and the numbering from 2 so that 1.MSG is left.
TEST_F(SendGetPollTest, OwnPointAndOptInKeywords) {
  TempDrive d;
  MakeNode(d, Crlf({"ADDRESS 2:280/1.5", "intl_always", "MSGID", "Keep_Msg_1"}));
  std::set<std::string> serials;
  for (int number : {2, 3}) {
    SCOPED_TRACE(number);
    const std::string node = std::to_string(number);
    RunResult r = RunDovrake(d, {"POLL", "104/" + node});
    EXPECT_EQ(AfterReading(r),
              Crlf({CreatingLine("NORMAL", number, "104/" + node)}) + FinishText());
    StoredMsg m;
    ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/" + node + ".MSG"), &m));
    EXPECT_EQ(m.orig_net, 280);
    EXPECT_EQ(m.orig_node, 1);
    std::smatch serial;
    const std::regex form("\x01INTL 2:104/" + node +
                          " 2:280/1\r\x01"
                          "FMPT 5\r\x01MSGID: 2:280/1.5 ([0-9a-f]{8})\r");
    EXPECT_TRUE(std::regex_match(m.body, serial, form)) << m.body;
    serials.insert(serial.str(1));
  }
  EXPECT_EQ(serials.size(), 2u);
  EXPECT_FALSE(d.Exists("NETMAIL/1.MSG"));
}

// The sysop's name is cut to fit the sender field with its closing NUL.
TEST_F(SendGetPollTest, LongSysopNameIsCut) {
  TempDrive d;
  MakeNode(d, Crlf({"SYSOP " + std::string(40, 'a')}));
  RunDovrake(d, {"GET", "1:234/56", "X.ZIP"});
  StoredMsg m;
  ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/1.MSG"), &m));
  EXPECT_EQ(m.from, "A" + std::string(34, 'a'));
}

}  // namespace
