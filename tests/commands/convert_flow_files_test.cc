// The flow file conversion end to end on a temporary drive: the typical run
// byte for byte, the marks and line ends of flow-file lines, flavours and
// node names, and the read-only flow file. Busy flags are tested in
// busy_flag_test.cc, killed runs in convert_flow_files_killed_test.cc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/convert_fixture.h"
#include "support/e2e.h"
#include "support/stored_msg.h"

namespace {

const std::string kSearching = Crlf({"", "Searching C:\\OUT for *.?LO files...", ""});

TEST_F(ConvertFlowFilesTest, TypicalRunByteForByte) {
  d_.Write("NETMAIL/11.MSG", StoredMsgBytes("C:\\OUT\\OLDER.SU0", 104, 56));
  d_.Write("OUT/00680038.CLO", Crlf({"#C:\\OUT\\00680038.SU0"}));

  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskElapsed(r.out), BannerText() + ReadingText("DOVRAKE.CFG") + kSearching +
                                    Crlf({CreatingLine("CRASH", 12, "104/56")}) +
                                    FinishText());

  const std::string raw = d_.Read("NETMAIL/12.MSG");
  ASSERT_EQ(raw.size(), 201u);
  const std::string date = raw.substr(144, 20);
  EXPECT_TRUE(std::regex_match(
      date.substr(0, 19),
      std::regex("[0-3][0-9] (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                 "[0-9][0-9]  [0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
      << date;
  std::string want(190, '\0');
  want.replace(0, 7, "ARCmail");
  want.replace(36, 5, "SysOp");
  want.replace(72, 19, "C:\\OUT\\00680038.SU0");
  want.replace(144, 19, date.substr(0, 19));
  Put16(&want, 166, 56);   // DestNode
  Put16(&want, 168, 1);    // OrigNode
  Put16(&want, 172, 280);  // OrigNet
  Put16(&want, 174, 104);  // DestNet
  Put16(&want, 186, 0x0593);
  want +=
      "\x01"
      "FLAGS TFS\r";
  EXPECT_EQ(raw, want);

  // The flow file is gone, and so is the run's busy flag.
  EXPECT_TRUE(d_.List("OUT").empty());
}

TEST_F(ConvertFlowFilesTest, EmptyOutboundGoesStraightToTheEnd) {
  d_.Write("OUT/00680038.SU0", "bundle");  // no flow file
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r), kSearching + FinishText());
  EXPECT_TRUE(Messages().empty());
}

// Each line of one flow file is one message, numbered on from the highest
// stored one; the mark decides the flag, and only the marks and the line end
// leave the subject: blanks stay (a host's file name with a blank or a
// control byte is another matter: see LinesThatAMailerWouldMisreadAreKept).
TEST_F(ConvertFlowFilesTest, MarksLineByLine) {
  struct Case {
    std::string line, subject, body;
  };
  const Case cases[] = {
      {"#C:\\OUT\\A.SU0", "C:\\OUT\\A.SU0",
       "\x01"
       "FLAGS TFS\r"},
      {"^C:\\OUT\\B.PKT", "C:\\OUT\\B.PKT",
       "\x01"
       "FLAGS KFS\r"},
      {"C:\\FILES\\C.ZIP", "C:\\FILES\\C.ZIP", ""},
      // Leading # go before leading ^: ^# keeps its #.
      {"^#D", "#D",
       "\x01"
       "FLAGS KFS\r"},
      {"#^E", "E",
       "\x01"
       "FLAGS TFS\r"},
      {"##F", "F",
       "\x01"
       "FLAGS TFS\r"},
      {"^^G", "G",
       "\x01"
       "FLAGS KFS\r"},
      {"H#^", "H#^", ""},
      {"  I J  ", "  I J  ", ""},
      {"", "", ""},  // a line of CR LF only
  };
  d_.Write("NETMAIL/3.MSG", StoredMsgBytes("C:\\OLD", 1, 1));
  std::string flow, console = kSearching;
  int number = 4;
  for (const Case& c : cases) {
    flow += c.line + "\r\n";
    console += Crlf({CreatingLine("NORMAL", number++, "104/56")});
  }
  d_.Write("OUT/00680038.FLO", flow);

  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r), console + FinishText());
  number = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    StoredMsg m = Messages()[number++];
    EXPECT_EQ(m.subject, c.subject);
    EXPECT_EQ(m.body, c.body);
    EXPECT_EQ(m.dest_net, 104);
    EXPECT_EQ(m.dest_node, 56);
    EXPECT_EQ(m.attribute, 0x0591u);
  }
  EXPECT_TRUE(d_.List("OUT").empty());
}

// How the bytes of a flow file split into lines, and what stays of it.
TEST(ConvertFlowFilesLines, LineEnds) {
  struct Case {
    const char* what;
    std::string flow;
    std::vector<std::string> subjects;
    std::string kept;  // what the flow file holds afterwards; "" when erased
  };
  const std::string kLong = std::string(254, 'L') + "X" + std::string(45, 'T');
  const Case cases[] = {
      {"zero bytes is a poll request", "", {"Just POLLing around!"}, ""},
      {"last line without line end", "A\r\nB", {"A", "B"}, ""},
      {"LF-only lines", "A\nB\n", {"A", "B"}, ""},
      {"CR-only is no line end", "A\rB\r\n", {"A\rB"}, ""},
      {"every trailing CR goes", "A\r\r\n", {"A"}, ""},
      {"Ctrl-Z as last byte after a last line", "A\r\nB\x1A", {"A", "B"}, ""},
      {"Ctrl-Z as last byte after a line end", "A\r\n\x1A", {"A"}, ""},
      // A DOS program's end-of-file mark, then lines a Unix tosser appended.
      {"Ctrl-Z at the start of a line is skipped",
       "A\r\n\x1A"
       "B\r\n\x1A\x1A"
       "C\n",
       {"A", "B", "C"},
       ""},
      {"Ctrl-Z inside a line is a character",
       "A\x1A"
       "B\r\n",
       {"A\x1A"
        "B"},
       ""},
      {"300 characters are kept, the next line is sent",
       "#" + kLong + "\r\nNEXT\r\n",
       {"NEXT"},
       "#" + kLong + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", c.flow);
    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> subjects;
    for (const std::string& name : d.List("NETMAIL")) {
      StoredMsg m;
      ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/" + name), &m));
      subjects.push_back(m.subject);
    }
    EXPECT_EQ(subjects, c.subjects);
    if (c.kept.empty()) {
      EXPECT_TRUE(d.List("OUT").empty());
    } else {
      EXPECT_EQ(d.List("OUT"), std::vector<std::string>{"00680038.FLO"});
      EXPECT_EQ(d.Read("OUT/00680038.FLO"), c.kept);
    }
  }
}

std::string Kept(std::string_view flow, std::string_view line_start) {
  return Crlf({"*** WARNING:  Line too long for a subject, kept in C:\\OUT\\" +
               std::string(flow) + ": " + std::string(line_start) + "..."});
}

// A path too long for the 71 characters of the subject is never cut to a
// name that does not exist: its line stays in the flow file, byte for byte,
// with a warning on every run, and the lines that fit are sent. Two long
// paths alike in their first 71 characters stay two lines.
TEST_F(ConvertFlowFilesTest, LinesTooLongForASubjectAreKept) {
  const std::string dir = "C:\\FILES\\" + std::string(58, 'D') + "\\";  // 68 characters
  const std::string fits = dir + "A.Z";                                 // 71
  const std::string one = dir + "AB.ZIP";                               // 74
  const std::string two = dir + "AB.ZIQ";
  const std::string huge = dir + std::string(400, 'H');
  const std::string flow = "#" + one + "\r\n" + fits + "\r\n" + "^" + two + "\n" + huge;
  d_.Write("OUT/00680038.FLO", flow);

  const std::string warnings = Kept("00680038.FLO", "#" + dir.substr(0, 31)) +
                               Kept("00680038.FLO", "^" + dir.substr(0, 31)) +
                               Kept("00680038.FLO", dir.substr(0, 32));
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r), kSearching + Kept("00680038.FLO", "#" + dir.substr(0, 31)) +
                                 Crlf({CreatingLine("NORMAL", 1, "104/56")}) +
                                 Kept("00680038.FLO", "^" + dir.substr(0, 31)) +
                                 Kept("00680038.FLO", dir.substr(0, 32)) + FinishText());
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[1].subject, fits);
  const std::string kept = "#" + one + "\r\n" + "^" + two + "\n" + huge;
  EXPECT_EQ(d_.List("OUT"), std::vector<std::string>{"00680038.FLO"});
  EXPECT_EQ(d_.Read("OUT/00680038.FLO"), kept);

  // Every run says so again, and changes nothing.
  r = Run();
  EXPECT_EQ(AfterReading(r), kSearching + warnings + FinishText());
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(d_.Read("OUT/00680038.FLO"), kept);
}

// A bundle name comes round every week: a stored message for it that the
// mailer has sent (Sent bit set) is no duplicate, so the new line is sent
// again and the nightly CLEANUP keeps the bundle; an unsent one still is.
TEST_F(ConvertFlowFilesTest, SentMessageIsNoDuplicate) {
  d_.Write("NETMAIL/1.MSG", StoredMsgBytes("C:\\OUT\\00680038.SU0", 104, 56, 0x0599));
  d_.Write("NETMAIL/2.MSG", StoredMsgBytes("C:\\OUT\\00680038.MO0", 104, 56));
  d_.Write("OUT/00680038.SU0", "this week's bundle");
  d_.Write("OUT/00680038.MO0", "monday's bundle");
  d_.Write("OUT/00680038.CLO",
           Crlf({"#C:\\OUT\\00680038.SU0", "#C:\\OUT\\00680038.MO0"}));
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r), kSearching + Crlf({CreatingLine("CRASH", 3, "104/56")}) +
                                 DuplicateLines("104/56", "C:\\OUT\\00680038.MO0") +
                                 FinishText());
  EXPECT_EQ(Messages()[3].subject, "C:\\OUT\\00680038.SU0");

  r = RunDovrake(d_, {"CLEANUP"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(d_.Read("OUT/00680038.SU0"), "this week's bundle");
  EXPECT_EQ(d_.Read("OUT/00680038.MO0"), "monday's bundle");
}

// The letter after the "." selects the attribute and the printed word.
TEST_F(ConvertFlowFilesTest, FlavourLetters) {
  struct Case {
    std::string name, word;
    unsigned attribute;
  };
  const Case cases[] = {
      {"00010001.CLO", "CRASH", 0x0593},     {"00010002.DLO", "DIRECT", 0x0591},
      {"00010003.FLO", "NORMAL", 0x0591},    {"00010004.HLO", "HOLD", 0x0791},
      {"00010005.ILO", "IMMEDIATE", 0x0591}, {"00010006.OLO", "NORMAL", 0x0591},
      {"00010007.hlo", "HOLD", 0x0791},
  };
  std::string console = kSearching;
  int number = 1;
  for (const Case& c : cases) {
    d_.Write("OUT/" + c.name, Crlf({"C:\\FILES\\" + c.name}));
    console += Crlf({CreatingLine(c.word, number, "1/" + std::to_string(number))});
    ++number;
  }
  RunResult r = Run();
  EXPECT_EQ(AfterReading(r), console + FinishText());
  number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Messages()[number++].attribute, c.attribute);
  }
  EXPECT_TRUE(d_.List("OUT").empty());
}

// Net and node come from the name as the directory search shows it, upper-
// cased; the flow files are taken in the order of those names. The lines of
// a lower-case flow file are subjects as they stand.
TEST_F(ConvertFlowFilesTest, NodeFromName) {
  struct Case {
    std::string name, net_node;
  };
  const Case cases[] = {
      {"00680038.FLO", "104/56"}, {"0068003a.flo", "104/58"},
      {"0068G038.FLO", "104/56"}, {"8000000F.FLO", "-32768/15"},
      {"FFFFFFFF.FLO", "-1/-1"},
  };
  std::string console = kSearching;
  int number = 1;
  for (const Case& c : cases) {
    d_.Write("OUT/" + c.name, "c:\\out\\" + c.name + "\n");
    console += Crlf({CreatingLine("NORMAL", number++, c.net_node)});
  }
  RunResult r = Run();
  EXPECT_EQ(AfterReading(r), console + FinishText());
  number = 1;
  for (const Case& c : cases) {
    StoredMsg m = Messages()[number++];
    EXPECT_EQ(std::to_string(m.dest_net) + "/" + std::to_string(m.dest_node), c.net_node);
    EXPECT_EQ(m.subject, "c:\\out\\" + c.name);
  }
  EXPECT_TRUE(d_.List("OUT").empty());
}

// A flow file that cannot be erased (read-only) is passed over before any
// message is made of it, with a warning that says why; the other flow files
// are converted, the strict status says something was left, and once it can
// be erased it is converted like any other.
TEST_F(ConvertFlowFilesTest, ReadOnlyFlowFileIsPassedOver) {
  d_.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}));
  d_.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\C.ZIP"}));
  ASSERT_EQ(chmod(d_.Host("OUT/00680038.FLO").c_str(), 0444), 0);
  const std::string warning = Crlf(
      {"*** WARNING:  C:\\OUT\\00680038.FLO cannot be erased, passed over: read-only "
       "(the owner has no write permission)"});
  const std::string err = "dovrake: erase C:\\OUT\\00680038.FLO (" +
                          d_.Host("OUT/00680038.FLO") +
                          "): read-only (the owner has no write permission)\n"
                          "dovrake: the run passed over 1 flow file";
  RunOptions strict;
  strict.env = {{"DOVRAKE_EXIT_STATUS", "strict"}};

  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(
      AfterReading(r),
      kSearching + warning + Crlf({CreatingLine("NORMAL", 1, "104/57")}) + FinishText());
  EXPECT_EQ(r.err, err + "\n");
  EXPECT_EQ(d_.List("OUT"), std::vector<std::string>{"00680038.FLO"});  // no flag left
  EXPECT_EQ(Messages().size(), 1u);

  r = Run(strict);
  EXPECT_EQ(r.exit_code, 75);
  EXPECT_EQ(AfterReading(r), kSearching + warning + FinishText());
  EXPECT_EQ(r.err, err + ", exit status 75\n");
  EXPECT_EQ(Messages().size(), 1u);

  ASSERT_EQ(chmod(d_.Host("OUT/00680038.FLO").c_str(), 0644), 0);
  r = Run(strict);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r), kSearching +
                                 Crlf({CreatingLine("NORMAL", 2, "104/56"),
                                       CreatingLine("NORMAL", 3, "104/56")}) +
                                 FinishText());
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(d_.List("OUT").empty());
}

// A FIFO or a device under a flow file's name is never read (a FIFO would
// wait for a writer): it is told of and passed over, and the other flow
// files are converted.
TEST_F(ConvertFlowFilesTest, AFifoOrDeviceUnderAFlowFileNameIsPassedOver) {
  ASSERT_EQ(mkfifo(d_.Host("OUT/00680038.FLO").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", d_.Host("OUT/00680038.HLO").c_str()), 0);
  d_.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\C.ZIP"}));
  RunOptions strict;
  strict.env = {{"DOVRAKE_EXIT_STATUS", "strict"}};
  RunResult r = Run(strict);
  EXPECT_EQ(r.exit_code, 75);
  EXPECT_EQ(AfterReading(r),
            kSearching +
                Crlf({"Node 104/56: no regular file, skipping 00680038.FLO",
                      "Node 104/56: no regular file, skipping 00680038.HLO",
                      CreatingLine("NORMAL", 1, "104/57")}) +
                FinishText());
  EXPECT_EQ(d_.List("OUT"), (std::vector<std::string>{"00680038.FLO", "00680038.HLO"}));
}

}  // namespace
