// A flow file or its busy flag that the host refuses (the refusal injected
// under strace), or a read of a flow file that fails half way: what is passed
// over waits for the next run, which makes no message twice. The flow files
// changed by another program meanwhile: flow_file_guard_test.cc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/flow_guard_fixture.h"
#include "support/traced.h"

namespace {

const std::string kSearching = Crlf({"", "Searching C:\\OUT for *.?LO files...", ""});

// A flow file that cannot be read or erased, or whose busy flag cannot be
// made, where the host refuses it (the refusal injected): it is passed over
// with a warning that names it and the host's reason, the other flow file is
// converted, and nothing is left behind but the flow file. The next run,
// the host willing, converts it and makes no message twice.
TEST_F(FlowFileGuardTest, WhatTheHostRefusesIsPassedOver) {
  struct Case {
    const char* what;
    std::string path;  // under the drive, the calls on which alone count
    std::string call, action;
    std::string console;  // of the first run, between the two Searching lines' end and
                          // the 104/57 message
    int made;             // of 00680038.FLO, in the first run
  };
  const std::string flow = "C:\\OUT\\00680038.FLO";
  const Case cases[] = {
      {"cannot be opened", "OUT/00680038.FLO", "newfstatat", "error=EACCES",
       "*** WARNING:  " + flow + " cannot be read, passed over: Permission denied", 0},
      {"a read fails", "OUT/00680038.FLO", "read", "error=EIO",
       "*** WARNING:  " + flow + " cannot be read, passed over: Input/output error", 0},
      {"the outbound is read-only", "OUT", "faccessat2", "error=EROFS",
       "*** WARNING:  " + flow + " cannot be erased, passed over: Read-only file system",
       0},
      {"the busy flag cannot be made", "OUT", "linkat", "error=EACCES",
       "*** WARNING:  Busy flag C:\\OUT\\00680038.BSY cannot be made, 00680038.FLO "
       "passed over: Permission denied",
       0},
      {"the erase fails after all", "OUT", "unlinkat", "error=EPERM",
       "Creating NORMAL MSG attach file 1.MSG for (104/56)\r\n"
       "Creating NORMAL MSG attach file 2.MSG for (104/56)\r\n"
       "*** WARNING:  " +
           flow +
           " cannot be erased, left with its messages made: Operation not permitted",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}));
    d.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\C.ZIP"}));
    RunOptions strict;
    strict.env = {{"DOVRAKE_EXIT_STATUS", "strict"}};
    RunResult r = RunInjected(d, {}, {d.Host(c.path), c.call, c.action, "1"}, strict);
    EXPECT_EQ(r.exit_code, 75);
    const int next = c.made + 1;
    EXPECT_EQ(AfterReading(r),
              kSearching + c.console + "\r\n" + "Creating NORMAL MSG attach file " +
                  std::to_string(next) + ".MSG for (104/57)\r\n" + FinishText());
    EXPECT_NE(r.err.find("dovrake: the run passed over 1 flow file, exit status 75\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(d.List("OUT"), std::vector<std::string>{"00680038.FLO"});
    EXPECT_EQ(d.List("NETMAIL").size(), static_cast<std::size_t>(next));

    r = RunDovrake(d, {}, strict);
    EXPECT_EQ(r.exit_code, 0);
    std::string again;
    for (const char* file : {"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}) {
      again += c.made > 0 ? DuplicateLines("104/56", file)
                          : Crlf({"Creating NORMAL MSG attach file " +
                                  std::to_string(next + (file[9] == 'B' ? 2 : 1)) +
                                  ".MSG for (104/56)"});
    }
    EXPECT_EQ(AfterReading(r), kSearching + again + FinishText());
    EXPECT_TRUE(d.List("OUT").empty());
    EXPECT_EQ(d.List("NETMAIL").size(), 3u);
  }
}

// A read that fails half way through a long flow file: the messages of the
// lines read so far are on disk, the rest waits; the next run makes only the
// rest.
TEST_F(FlowFileGuardTest, AReadThatFailsHalfWayLeavesTheRestForTheNextRun) {
  constexpr std::size_t kLines = 400;  // 8 KiB: more than one read
  std::string lines;
  for (std::size_t i = 0; i < kLines; ++i)
    lines += "C:\\FILES\\F" + std::to_string(1000 + i) + ".ZIP\r\n";
  d_.Write("OUT/00680038.FLO", lines);
  RunResult r =
      RunInjected(d_, {}, {d_.Host("OUT/00680038.FLO"), "read", "error=EIO", "2"});
  EXPECT_EQ(r.exit_code, 0);
  const std::size_t made = d_.List("NETMAIL").size();
  EXPECT_GT(made, 0u);
  EXPECT_LT(made, kLines);
  EXPECT_NE(r.out.find("*** WARNING:  C:\\OUT\\00680038.FLO cannot be read, passed over: "
                       "Input/output error\r\n"),
            std::string::npos);
  EXPECT_EQ(d_.List("OUT"), std::vector<std::string>{"00680038.FLO"});

  r = RunDovrake(d_, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(d_.List("NETMAIL").size(), kLines);
  EXPECT_TRUE(d_.List("OUT").empty());
}

}  // namespace
