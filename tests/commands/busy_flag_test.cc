// Busy flags beside other BSO programs: a flag held by a live program skips
// its node, a stale one is taken over (or, when it cannot be removed, told
// once), made in the letter case of the flow file, read safely whatever lies
// under the flag's name, and taken over by exactly one of two runs that judge
// the same stale flag at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/dead_pid.h"
#include "support/e2e.h"
#include "support/traced.h"

namespace {

const std::string kSearching = Crlf({"", "Searching C:\\OUT for *.?LO files...", ""});

// The flags in dir while the run is stopped right after its first link of a
// name there, which is the node's busy flag getting its name, before the
// flow file is read.
std::vector<std::string> FlagsWhileConverting(const std::string& dir,
                                              const std::string& flow_name) {
  TempDrive d;
  MakeNode(d);
  d.Write(dir + "/" + flow_name, "C:\\FILES\\A.ZIP\n");
  std::vector<std::string> seen;
  bool stopped = false;
  const RunResult r = RunStoppedAt(
      d, {}, {d.Host(dir), "linkat", "signal=STOP", "1"},
      [&] {
        for (const std::string& name : d.List(dir)) {
          if (name != flow_name)
            seen.push_back(name);
        }
      },
      &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(d.List(dir).empty());
  return seen;
}

// Unix mailers and tossers look for the flag in the case of the flow file,
// in the outbound, a zone outbound or a point directory alike.
TEST(BusyFlagCase, FlagInTheCaseOfItsFlowFile) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  EXPECT_EQ(FlagsWhileConverting("OUT", "01180005.flo"),
            std::vector<std::string>{"01180005.bsy"});
  EXPECT_EQ(FlagsWhileConverting("OUT", "0118000A.flo"),
            std::vector<std::string>{"0118000A.bsy"});
  EXPECT_EQ(FlagsWhileConverting("OUT", "0118000B.FLO"),
            std::vector<std::string>{"0118000B.BSY"});
  EXPECT_EQ(FlagsWhileConverting("OUT.001", "00ea0038.flo"),
            std::vector<std::string>{"00ea0038.bsy"});
  EXPECT_EQ(FlagsWhileConverting("OUT/01180005.pnt", "0000000a.clo"),
            std::vector<std::string>{"0000000a.bsy"});
  EXPECT_EQ(FlagsWhileConverting("OUT.001/00ea0038.PNT", "0000000B.HLO"),
            std::vector<std::string>{"0000000B.BSY"});
}

// The flow files of one node, one flavour after the other: each takes the
// node's flag in turn, since giving it back frees its name for the next.
TEST(BusyFlagCase, EachFlowFileOfANodeTakesTheFlagInTurn) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.CLO", Crlf({"C:\\FILES\\A.ZIP"}));
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\B.ZIP"}));
  d.Write("OUT/00680038.HLO", Crlf({"C:\\FILES\\C.ZIP"}));
  const RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r), Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                                   "Creating CRASH MSG attach file 1.MSG for (104/56)",
                                   "Creating NORMAL MSG attach file 2.MSG for (104/56)",
                                   "Creating HOLD MSG attach file 3.MSG for (104/56)"}) +
                                 FinishText());
  EXPECT_TRUE(d.List("OUT").empty());
}

// Once our flag is given back, a flag that another program makes under the
// same name is theirs: the end of the run leaves it.
TEST(BusyFlagCase, AFlagMadeAfterOursWasGivenBackOutlastsTheRun) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
  bool stopped = false;
  // The second removal in the outbound is the flag's, after the flow file's.
  const RunResult r = RunStoppedAt(
      d, {}, {d.Host("OUT"), "unlinkat", "signal=STOP", "2"},
      [&] { d.Write("OUT/00680038.BSY", "binkd\r\n"); }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(d.List("OUT"), std::vector<std::string>{"00680038.BSY"});
  EXPECT_EQ(d.Read("OUT/00680038.BSY"), "binkd\r\n");
}

// Whatever lies under a flag's name, the run never hangs on it and never
// takes it over: a link, a FIFO, a directory or a huge sparse file (no
// process id in its first bytes, and young) all count as held.
TEST(BusyFlagSafety, OddFlagsNeverHangTheRun) {
  struct Case {
    const char* what;
    void (*make)(const TempDrive& d, const std::string& host);
  };
  const Case cases[] = {
      {"link to /dev/zero",
       [](const TempDrive&, const std::string& h) {
         ASSERT_EQ(symlink("/dev/zero", h.c_str()), 0);
       }},
      {"link to a file elsewhere",
       [](const TempDrive& d, const std::string& h) {
         d.Write("ELSEWHERE", "1\r\n");
         ASSERT_EQ(symlink(d.Host("ELSEWHERE").c_str(), h.c_str()), 0);
       }},
      {"FIFO", [](const TempDrive&,
                  const std::string& h) { ASSERT_EQ(mkfifo(h.c_str(), 0644), 0); }},
      {"directory", [](const TempDrive&,
                       const std::string& h) { ASSERT_EQ(mkdir(h.c_str(), 0755), 0); }},
      {"huge sparse file",
       [](const TempDrive&, const std::string& h) {
         const int fd = open(h.c_str(), O_WRONLY | O_CREAT, 0644);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0);
         close(fd);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
    d.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\B.ZIP"}));
    c.make(d, d.Host("OUT/00680038.BSY"));
    const RunResult r = RunDovrake(d, {});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterReading(r),
              Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                    "Node 104/56 is busy, skipping 00680038.FLO",
                    "Creating NORMAL MSG attach file 1.MSG for (104/57)"}) +
                  FinishText());
    EXPECT_EQ(d.List("OUT"), (std::vector<std::string>{"00680038.BSY", "00680038.FLO"}));
  }
}

// Two runs judge one stale flag at the same moment. They use NetMail
// directories of their own (two configurations sharing one outbound), so
// that the lock on the NetMail directory does not keep them apart. Run A
// stops right after it has read the stale flag; run B takes the flag over
// and stops once its new flag has its name, as it reads the flow file; then
// A goes on: it must find B's flag alive and leave the node alone, and B
// converts it once.
TEST(BusyFlagTakeover, OneOfTwoRunsTakesAStaleFlagOver) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  TempDrive d;
  MakeNode(d);
  d.MakeDir("NETMAIL2");
  d.Write("B.CFG", Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL C:\\NETMAIL2",
                         "OUTBOUND C:\\OUT"}));
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
  d.Write("OUT/00680038.BSY", std::to_string(DeadPid()) + "\r\n");
  const std::string flag = d.Host("OUT/00680038.BSY");

  StoppedRun a(d, {}, {flag, "read", "signal=STOP", "1"});
  ASSERT_TRUE(a.WaitStopped());
  StoppedRun b(d, {"B.CFG"}, {d.Host("OUT/00680038.FLO"), "read", "signal=STOP", "1"});
  ASSERT_TRUE(b.WaitStopped());
  a.Continue();
  const RunResult ra = a.Finish();
  const RunResult rb = b.Finish();

  EXPECT_EQ(ra.exit_code, 0);
  EXPECT_EQ(rb.exit_code, 0);
  EXPECT_EQ(AfterReading(ra), Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                                    "Node 104/56 is busy, skipping 00680038.FLO"}) +
                                  FinishText());
  EXPECT_EQ(AfterReading(rb, "B.CFG"),
            Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                  "Taking over stale busy flag 00680038.BSY",
                  "Creating NORMAL MSG attach file 1.MSG for (104/56)"}) +
                FinishText());
  EXPECT_TRUE(d.List("NETMAIL").empty());
  EXPECT_EQ(d.List("NETMAIL2"), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(d.List("OUT").empty());
}

// From /proc/uptime; 0 where it cannot be read.
int SecondsSinceBoot() {
  std::ifstream f("/proc/uptime");
  double up = 0;
  f >> up;
  return static_cast<int>(up);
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

}  // namespace
