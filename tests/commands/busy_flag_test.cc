// Busy flags beside other BSO programs: made in the letter case of the flow
// file, read safely whatever lies under the flag's name, and taken over by
// exactly one of two runs that judge the same stale flag at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/dead_pid.h"
#include "support/e2e.h"
#include "support/traced.h"

namespace {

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

}  // namespace
