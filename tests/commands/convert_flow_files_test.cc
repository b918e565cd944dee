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
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

const std::string kSearching = Crlf({"", "Searching C:\\OUT for *.?LO files...", ""});

std::string Creating(std::string_view word, int number, std::string_view net_node) {
  return Crlf({"Creating " + std::string(word) + " MSG attach file " +
               std::to_string(number) + ".MSG for (" + std::string(net_node) + ")"});
}

std::string Duplicate(std::string_view net_node, std::string_view subject) {
  return Crlf({"", "NetMail message already exists for (" + std::string(net_node) + ")",
               "with " + std::string(subject) + " in the subject line.", ""});
}

void Put16(std::string* bytes, std::size_t at, int value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A stored attach message as an earlier run would have left it.
std::string StoredMsgBytes(std::string_view subject, int net, int node) {
  std::string m(190, '\0');
  m.replace(0, 7, "ARCmail");
  m.replace(36, 5, "SysOp");
  m.replace(72, subject.size(), subject);
  m.replace(144, 19, "01 Jan 24  00:00:00");
  Put16(&m, 166, node);
  Put16(&m, 174, net);
  Put16(&m, 186, 0x0591);
  return m;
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

  // What follows the banner and the announcement of DOVRAKE.CFG.
  std::string Console(const RunResult& r) {
    const std::string head = BannerText() + ReadingText("DOVRAKE.CFG");
    const std::string out = MaskElapsed(r.out);
    EXPECT_EQ(out.substr(0, head.size()), head);
    return out.substr(std::min(head.size(), out.size()));
  }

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
                                    Creating("CRASH", 12, "104/56") + FinishText());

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
  EXPECT_EQ(Console(r), kSearching + FinishText());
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
    console += Creating("NORMAL", number++, "104/56");
  }
  d_.Write("OUT/00680038.FLO", flow);

  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Console(r), console + FinishText());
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

// How the bytes of a flow file split into lines.
TEST(ConvertFlowFilesLines, LineEnds) {
  struct Case {
    const char* what;
    std::string flow;
    std::vector<std::string> subjects;
  };
  const std::string kLong = std::string(254, 'L') + "X" + std::string(45, 'T');
  const Case cases[] = {
      {"zero bytes is a poll request", "", {"Just POLLing around!"}},
      {"last line without line end", "A\r\nB", {"A", "B"}},
      {"LF-only lines", "A\nB\n", {"A", "B"}},
      {"CR-only is no line end", "A\rB\r\n", {"A\rB"}},
      {"every trailing CR goes", "A\r\r\n", {"A"}},
      {"Ctrl-Z as last byte after a last line", "A\r\nB\x1A", {"A", "B"}},
      {"Ctrl-Z after a line end ends the text",
       "A\r\n\x1A"
       "B\r\n",
       {"A"}},
      {"Ctrl-Z inside a line is a character",
       "A\x1A"
       "B\r\n",
       {"A\x1A"
        "B"}},
      {"300 characters, then the next line",
       kLong + "\r\nNEXT\r\n",
       {kLong.substr(0, 71), "NEXT"}},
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
    EXPECT_TRUE(d.List("OUT").empty());
  }
}

// The stored subject holds only the start of a long line, but the duplicate
// lines show what reached the writer: the first 255 characters, no line end.
TEST_F(ConvertFlowFilesTest, LongLineReachesTheWriterAs255Characters) {
  const std::string line = std::string(254, 'L') + "X" + std::string(45, 'T');
  d_.Write("OUT/00680038.FLO", line + "\r\n");
  ASSERT_EQ(Run().exit_code, 0);
  d_.Write("OUT/00680038.FLO", line + "\r\n");
  RunResult r = Run();
  EXPECT_EQ(Console(r),
            kSearching + Duplicate("104/56", line.substr(0, 255)) + FinishText());
  EXPECT_EQ(Messages().size(), 1u);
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
    console += Creating(c.word, number, "1/" + std::to_string(number));
    ++number;
  }
  RunResult r = Run();
  EXPECT_EQ(Console(r), console + FinishText());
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
    console += Creating("NORMAL", number++, c.net_node);
  }
  RunResult r = Run();
  EXPECT_EQ(Console(r), console + FinishText());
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
  std::string out = Console(r);
  const std::string made =
      kSearching + Creating("NORMAL", 1, "104/56") + Creating("NORMAL", 2, "104/56");
  EXPECT_EQ(out.substr(0, made.size()), made);
  EXPECT_TRUE(
      std::regex_match(out.substr(made.size()),
                       std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << out;
  EXPECT_EQ(d_.List("OUT"), left);  // no busy flag left behind
  EXPECT_EQ(Messages().size(), 2u);

  const std::string dups = kSearching + Duplicate("104/56", "C:\\FILES\\A.ZIP") +
                           Duplicate("104/56", "C:\\FILES\\B.ZIP");
  r = Run();
  EXPECT_EQ(r.exit_code, 5);
  out = Console(r);
  EXPECT_EQ(out.substr(0, dups.size()), dups);
  EXPECT_EQ(d_.List("OUT"), left);
  EXPECT_EQ(Messages().size(), 2u);

  ASSERT_EQ(chmod(d_.Host("OUT/00680038.FLO").c_str(), 0644), 0);
  r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Console(r), dups + Creating("NORMAL", 3, "104/57") + FinishText());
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
                                 Creating("NORMAL", 1, "104/57");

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
      {"our pid, 11 hours old", "00680038.BSY", std::to_string(getpid()) + "\r\n",
       11 * 3600, false},
      {"empty, lower-case name", "00680038.bsy", "", 0, false},
      {"no number in it", "00680038.BSY", "binkd\r\n", 0, false},
      {"stale but read-only", "00680038.BSY", std::to_string(DeadPid()) + "\r\n", 0,
       true},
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
  };
  const Case cases[] = {
      {"process gone", std::to_string(DeadPid()) + "\r\n", 0},
      {"process gone, LF only", std::to_string(DeadPid()) + "\n", 0},
      {"older than 12 hours", std::to_string(getpid()) + "\r\n", 13 * 3600},
      {"empty, older than 12 hours", "", 13 * 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeBusyNode(d);
    d.Write("OUT/00680038.BSY", c.contents);
    SetAge(d.Host("OUT/00680038.BSY"), c.age_seconds);

    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(MaskElapsed(AfterBanner(r.out)),
              ReadingText("DOVRAKE.CFG") + kSearching +
                  Crlf({"Taking over stale busy flag 00680038.BSY"}) +
                  Creating("CRASH", 1, "104/56") + Creating("NORMAL", 2, "104/56") +
                  Creating("NORMAL", 3, "104/57") + FinishText());
    EXPECT_TRUE(d.List("OUT").empty());
  }
}

// A run of the program that gets signal `sig` once it has printed `creating`
// "Creating" lines (at once when 0). Gives the child's pid and wait status.
pid_t RunStopped(const TempDrive& d, int creating, int sig, int* status) {
  int out[2];
  if (pipe(out) != 0)
    return -1;
  // A pipe of one page keeps the child at most a few dozen lines ahead of
  // what has been read, so the kill falls near the chosen line.
  fcntl(out[1], F_SETPIPE_SZ, 4096);
  std::string drive = "DOVRAKE_DRIVE_C=" + d.root();
  std::vector<std::string> env_strings{drive};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(name))
      env_strings.push_back(std::string(name) + "=" + v);
  }
  std::vector<char*> envp;
  for (std::string& s : env_strings)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string binary = DOVRAKE_BINARY;
  char* argv[] = {binary.data(), nullptr};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    if (chdir(d.root().c_str()) != 0)
      _exit(127);
    execve(binary.c_str(), argv, envp.data());
    _exit(127);
  }
  close(out[1]);
  std::string seen;
  std::size_t count = 0, at = 0;
  char buf[4096];
  while (count < static_cast<std::size_t>(creating)) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0)
      break;
    seen.append(buf, static_cast<std::size_t>(n));
    for (std::size_t hit; (hit = seen.find("Creating ", at)) != std::string::npos;) {
      ++count;
      at = hit + 9;
    }
  }
  kill(pid, sig);
  close(out[0]);
  waitpid(pid, status, 0);
  return pid;
}

// Killed (or broken off with Ctrl-Break) at several points and run again,
// the conversion ends with exactly one message per line and no flow file or
// busy flag left.
TEST_F(ConvertFlowFilesTest, KilledRunsLoseAndDoubleNothing) {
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
               {40, SIGKILL}, {100, SIGKILL}, {3, SIGTERM}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.creating);
    int status = 0;
    const pid_t pid = RunStopped(d_, stop.creating, stop.sig, &status);
    for (const std::string& name : d_.List("OUT")) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".BSY") {
        // Only a killed run leaves its flag, and the flag names it.
        EXPECT_EQ(stop.sig, SIGKILL);
        EXPECT_EQ(d_.Read("OUT/" + name), std::to_string(pid) + "\r\n");
      }
    }
    if (stop.sig != SIGKILL) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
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
