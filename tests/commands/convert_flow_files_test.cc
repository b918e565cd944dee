// The flow file conversion end to end on a temporary drive: the typical run
// byte for byte, the marks and line ends of flow-file lines, flavours and
// node names, the read-only flow file, busy flags of other programs, and
// runs killed at any point that still end with one message per line.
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

#include "support/e2e.h"

namespace {

const std::string kSearching = Crlf({"", "Searching C:\\OUT for *.?LO files...", ""});

void Put16(std::string* bytes, std::size_t at, int value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The number of a host name N.MSG, or -1.
int MsgNumberOf(const std::string& name) {
  std::smatch m;
  static const std::regex kMsgName("([0-9]+)\\.MSG");
  return std::regex_match(name, m, kMsgName) ? std::stoi(m[1]) : -1;
}

class ConvertFlowFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeNode(d_); }

  RunResult Run(const RunOptions& opt = {}) { return RunDovrake(d_, {}, opt); }

  // Every stored message by its number.
  std::map<int, StoredMsg> Messages() {
    std::map<int, StoredMsg> msgs;
    for (const std::string& name : d_.List("NETMAIL")) {
      const int n = MsgNumberOf(name);
      if (n < 0)
        continue;
      EXPECT_TRUE(ParseStoredMsg(d_.Read("NETMAIL/" + name), &msgs[n])) << name;
    }
    return msgs;
  }

  TempDrive d_;
};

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
// leave the subject.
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

// A flow file that cannot be erased stops the run after its messages; it
// stays, and converting it again makes nothing twice.
TEST_F(ConvertFlowFilesTest, ReadOnlyFlowFile) {
  d_.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}));
  d_.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\C.ZIP"}));
  ASSERT_EQ(chmod(d_.Host("OUT/00680038.FLO").c_str(), 0444), 0);
  const std::vector<std::string> left{"00680038.FLO", "00680039.FLO"};

  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 5);
  std::string out = AfterReading(r);
  const std::string made = kSearching + Crlf({CreatingLine("NORMAL", 1, "104/56")}) +
                           Crlf({CreatingLine("NORMAL", 2, "104/56")});
  EXPECT_EQ(out.substr(0, made.size()), made);
  EXPECT_TRUE(
      std::regex_match(out.substr(made.size()),
                       std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << out;
  EXPECT_EQ(d_.List("OUT"), left);  // no busy flag left behind
  EXPECT_EQ(Messages().size(), 2u);

  const std::string dups = kSearching + DuplicateLines("104/56", "C:\\FILES\\A.ZIP") +
                           DuplicateLines("104/56", "C:\\FILES\\B.ZIP");
  r = Run();
  EXPECT_EQ(r.exit_code, 5);
  out = AfterReading(r);
  EXPECT_EQ(out.substr(0, dups.size()), dups);
  EXPECT_EQ(d_.List("OUT"), left);
  EXPECT_EQ(Messages().size(), 2u);

  ASSERT_EQ(chmod(d_.Host("OUT/00680038.FLO").c_str(), 0644), 0);
  r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            dups + Crlf({CreatingLine("NORMAL", 3, "104/57")}) + FinishText());
  EXPECT_TRUE(d_.List("OUT").empty());
}

// A process id that surely runs no more: a child that has been reaped.
pid_t DeadPid() {
  pid_t pid = fork();
  if (pid == 0)
    _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

// From /proc/uptime; 0 where it cannot be read.
int SecondsSinceBoot() {
  std::ifstream f("/proc/uptime");
  double up = 0;
  f >> up;
  return static_cast<int>(up);
}

void SetAge(const std::string& host_path, int seconds) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, host_path.c_str(), times, 0), 0);
}

// Two flow files of node 104/56 and one of 104/57.
void MakeBusyNode(const TempDrive& d) {
  MakeNode(d);
  d.Write("OUT/00680038.CLO", Crlf({"#C:\\OUT\\00680038.SU0"}));
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
  d.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\B.ZIP"}));
}

const std::string kSkipsNode56 = Crlf({"Node 104/56 is busy, skipping 00680038.CLO",
                                       "Node 104/56 is busy, skipping 00680038.FLO"}) +
                                 Crlf({CreatingLine("NORMAL", 1, "104/57")});

// A flag that a live program holds, or one that cannot be taken over: both
// flow files of its node are left alone, each named once, and the other node
// is converted.
TEST(BusyFlag, HeldFlagSkipsTheNode) {
  struct Case {
    const char* what;
    std::string flag, contents;
    int age_seconds;
    bool read_only;
  };
  const Case cases[] = {
      {"our pid, CR LF", "00680038.BSY", std::to_string(getpid()) + "\r\n", 0, false},
      // As old as a flag of this boot can be, up to 11 hours.
      {"our pid, up to 11 hours old", "00680038.BSY", std::to_string(getpid()) + "\r\n",
       std::max(0, std::min(11 * 3600, SecondsSinceBoot() - 120)), false},
      {"empty, lower-case name", "00680038.bsy", "", 0, false},
      {"no number in it", "00680038.BSY", "binkd\r\n", 0, false},
      // Ahead of the clock, a live process id holds the flag all the same;
      // within the hour's margin, an empty flag is young.
      {"our pid, ten years ahead", "00680038.BSY", std::to_string(getpid()) + "\r\n",
       -10 * 365 * 86400, false},
      {"empty, half an hour ahead", "00680038.BSY", "", -1800, false},
      {"our pid, read-only", "00680038.BSY", std::to_string(getpid()) + "\r\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeBusyNode(d);
    d.Write("OUT/" + c.flag, c.contents);
    SetAge(d.Host("OUT/" + c.flag), c.age_seconds);
    if (c.read_only) {
      ASSERT_EQ(chmod(d.Host("OUT/" + c.flag).c_str(), 0444), 0);
    }

    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(MaskElapsed(AfterBanner(r.out)),
              ReadingText("DOVRAKE.CFG") + kSearching + kSkipsNode56 + FinishText());
    std::vector<std::string> left{"00680038.CLO", "00680038.FLO", c.flag};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(d.List("OUT"), left);
    EXPECT_EQ(d.Read("OUT/" + c.flag), c.contents);
  }
}

// A flag left by a program that died is taken over; the run removes it when
// the node is done.
TEST(BusyFlag, StaleFlagIsTakenOver) {
  struct Case {
    const char* what;
    std::string contents;
    int age_seconds;
    int mode = -1;  // as written unless given
  };
  const Case cases[] = {
      {"process gone", std::to_string(DeadPid()) + "\r\n", 0},
      {"process gone, LF only", std::to_string(DeadPid()) + "\n", 0},
      {"older than 12 hours", std::to_string(getpid()) + "\r\n", 13 * 3600},
      {"empty, older than 12 hours", "", 13 * 3600},
      // Written before the host last started (less than 12 hours ago where
      // the host started less than 12 hours ago).
      {"live process id, from before the boot", std::to_string(getpid()) + "\r\n",
       SecondsSinceBoot() + 120},
      {"empty, from before the boot", "", SecondsSinceBoot() + 120},
      // Dated more than an hour ahead: judged by the process id alone.
      {"empty, ten years ahead", "", -10 * 365 * 86400},
      {"no number in it, two hours ahead", "binkd\r\n", -2 * 3600},
      {"process gone, a day ahead", std::to_string(DeadPid()) + "\r\n", -86400},
      // The mode of a flag says nothing of its owner (ifcico makes them 0444).
      {"process gone, read-only", std::to_string(DeadPid()) + "\r\n", 0, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeBusyNode(d);
    d.Write("OUT/00680038.BSY", c.contents);
    SetAge(d.Host("OUT/00680038.BSY"), c.age_seconds);
    if (c.mode >= 0) {
      ASSERT_EQ(chmod(d.Host("OUT/00680038.BSY").c_str(), static_cast<mode_t>(c.mode)),
                0);
    }

    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(MaskElapsed(AfterBanner(r.out)),
              ReadingText("DOVRAKE.CFG") + kSearching +
                  Crlf({"Taking over stale busy flag 00680038.BSY"}) +
                  Crlf({CreatingLine("CRASH", 1, "104/56")}) +
                  Crlf({CreatingLine("NORMAL", 2, "104/56")}) +
                  Crlf({CreatingLine("NORMAL", 3, "104/57")}) + FinishText());
    EXPECT_TRUE(d.List("OUT").empty());
  }
}

// A stale flag of root's in a sticky outbound, met by a run as nobody: the
// host keeps it there, so the node is passed over; the first of its flow
// files says why, once, and the run converts the rest.
TEST(BusyFlag, AStaleFlagThatCannotBeRemovedIsToldOnce) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root, to run the program as another user";
  if (access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "no setpriv to run the program as nobody";
  TempDrive d;
  MakeBusyNode(d);
  d.Write("OUT/00680038.BSY", std::to_string(DeadPid()) + "\r\n");
  ASSERT_EQ(chmod(d.Host("").c_str(), 0755), 0);
  ASSERT_EQ(chmod(d.Host("NETMAIL").c_str(), 0777), 0);
  ASSERT_EQ(chmod(d.Host("OUT").c_str(), 01777), 0);
  for (const char* flow : {"OUT/00680038.CLO", "OUT/00680038.FLO", "OUT/00680039.FLO"})
    ASSERT_EQ(chown(d.Host(flow).c_str(), 65534, 65534), 0);
  d.Write("AS-NOBODY", std::string("#!/bin/sh\nexec /usr/bin/setpriv --reuid=65534 "
                                   "--regid=65534 --clear-groups '") +
                           DOVRAKE_BINARY + "' \"$@\"\n");
  ASSERT_EQ(chmod(d.Host("AS-NOBODY").c_str(), 0755), 0);
  RunOptions opt;
  opt.binary = d.Host("AS-NOBODY");

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const RunResult r = RunDovrake(d, {}, opt);
    EXPECT_EQ(r.exit_code, 0);
    const std::string converted =
        run == 0 ? Crlf({CreatingLine("NORMAL", 1, "104/57")}) : std::string();
    EXPECT_EQ(MaskElapsed(AfterBanner(r.out)),
              ReadingText("DOVRAKE.CFG") + kSearching +
                  Crlf({"*** WARNING:  Stale busy flag C:\\OUT\\00680038.BSY cannot be "
                        "removed, skipping 00680038.CLO",
                        "Node 104/56 is busy, skipping 00680038.FLO"}) +
                  converted + FinishText());
    EXPECT_EQ(d.List("OUT"),
              (std::vector<std::string>{"00680038.BSY", "00680038.CLO", "00680038.FLO"}));
  }
}

// Killed (or broken off with Ctrl-Break, or with any other signal that ends
// a process) at several points and run again, the conversion ends with
// exactly one message per line and no flow file or busy flag left; only
// SIGKILL leaves the run's busy flag.
TEST_F(ConvertFlowFilesTest, KilledRunsLoseAndDoubleNothingSlow) {
  const char* names[] = {"00010001.CLO", "00010002.FLO", "00010003.HLO"};
  for (int f = 0; f < 3; ++f) {
    std::string flow;
    for (int i = 0; i < 100; ++i) {
      flow += "^C:\\FILES\\F" + std::to_string(f) + "_" + std::to_string(i) + ".ZIP\r\n";
    }
    d_.Write(std::string("OUT/") + names[f], flow);
  }

  const struct {
    int creating, sig;
  } stops[] = {{0, SIGKILL},  {1, SIGKILL},   {60, SIGKILL}, {20, SIGINT},
               {40, SIGKILL}, {100, SIGKILL}, {3, SIGTERM},  {5, SIGHUP},
               {7, SIGQUIT},  {9, SIGUSR1},   {11, SIGUSR2}, {13, SIGALRM}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.creating);
    RunOptions opt;
    opt.stop_after_creating = stop.creating;
    opt.stop_signal = stop.sig;
    const RunResult stopped = Run(opt);
    const int pid = stopped.pid;
    for (const std::string& name : d_.List("OUT")) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".BSY") {
        // Only a killed run leaves its flag, and the flag names it.
        EXPECT_EQ(stop.sig, SIGKILL);
        EXPECT_EQ(d_.Read("OUT/" + name), std::to_string(pid) + "\r\n");
      }
    }
    if (stop.sig != SIGKILL) {
      EXPECT_EQ(stopped.exit_code, 255) << stopped.term_signal;
    }
  }
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(d_.List("OUT").empty());

  std::map<std::string, int> count;
  std::map<int, StoredMsg> msgs = Messages();
  for (const auto& [n, m] : msgs) {
    ++count[m.subject + " to " + std::to_string(m.dest_net) + "/" +
            std::to_string(m.dest_node)];
  }
  EXPECT_EQ(msgs.size(), 300u);
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < 100; ++i) {
      const std::string key = "C:\\FILES\\F" + std::to_string(f) + "_" +
                              std::to_string(i) + ".ZIP to 1/" + std::to_string(f + 1);
      EXPECT_EQ(count[key], 1) << key;
    }
  }
  // Numbers run without a gap: no number was used up by a doubled message.
  EXPECT_EQ(msgs.begin()->first, 1);
  EXPECT_EQ(msgs.rbegin()->first, 300);
}

}  // namespace

// The messages of a long flow file are named in batches: across the batch
// bounds every line still gets its number in order, and a run killed between
// two bounds leaves only whole batches, which the next run finds as
// duplicates and goes on after.
TEST_F(ConvertFlowFilesTest, LongFlowFileAcrossBatchesAndAKillBetween) {
  std::string flow;
  for (int i = 0; i < 300; ++i)
    flow += "C:\\FILES\\L" + std::to_string(i) + ".ZIP\r\n";
  d_.Write("OUT/00010001.FLO", flow);

  RunOptions opt;
  opt.stop_after_creating = 200;
  opt.stop_signal = SIGKILL;
  Run(opt);
  EXPECT_EQ(d_.Read("OUT/00010001.FLO"), flow);
  const std::size_t left = Messages().size();
  EXPECT_EQ(left % 128, 0u) << left;
  EXPECT_LT(left, 200u);

  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(d_.Exists("OUT/00010001.FLO"));
  std::string created;
  for (std::size_t i = left; i < 300; ++i)
    created +=
        "Creating NORMAL MSG attach file " + std::to_string(i + 1) + ".MSG for (1/1)\r\n";
  EXPECT_NE(r.out.find(created), std::string::npos) << r.out;
  const std::map<int, StoredMsg> msgs = Messages();
  ASSERT_EQ(msgs.size(), 300u);
  for (const auto& [n, m] : msgs)
    EXPECT_EQ(m.subject, "C:\\FILES\\L" + std::to_string(n - 1) + ".ZIP") << n;
}
