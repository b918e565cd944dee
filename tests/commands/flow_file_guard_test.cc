// A flow file changed by another program while it is converted: lines
// appended (behind a DOS end-of-file mark too) or the file replaced, taken
// away or swapped for a link in the last moment before the erase, or the
// whole outbound moved away. The other program acts while the run is stopped
// by strace right after it flushed the NetMail directory (the step just
// before the flow file is checked and erased), or right after it took the
// node's busy flag.
// What the host refuses while a flow file is converted:
// flow_file_refused_test.cc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/flow_guard_fixture.h"
#include "support/traced.h"

namespace {

const std::string kSearching = Crlf({"", "Searching C:\\OUT for *.?LO files...", ""});

std::string Creating(int number) {
  return Crlf({"Creating NORMAL MSG attach file " + std::to_string(number) +
               ".MSG for (104/56)"});
}

void Append(const TempDrive& d, const std::string& rel, const std::string& bytes) {
  const int fd = open(d.Host(rel).c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

std::vector<std::string> Subjects(const TempDrive& d) {
  std::vector<std::string> subjects;
  for (const std::string& name : d.List("NETMAIL")) {
    StoredMsg m;
    EXPECT_TRUE(ParseStoredMsg(d.Read("NETMAIL/" + name), &m)) << name;
    subjects.push_back(m.subject);
  }
  return subjects;
}

// The run stopped after the NetMail directory is flushed, just before the
// flow file would be erased: whatever a tosser does then is not lost.
TEST_F(FlowFileGuardTest, ChangesInTheLastMomentAreConverted) {
  struct Case {
    const char* what;
    std::string flow;
    std::function<void(const TempDrive&)> change;
    std::vector<std::string> subjects;
    std::string console;
  };
  const Case cases[] = {
      {"a line appended",
       "C:\\FILES\\A.ZIP\r\n",
       [](const TempDrive& d) { Append(d, "OUT/00680038.FLO", "C:\\FILES\\B.ZIP\r\n"); },
       {"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"},
       Creating(1) + Creating(2)},
      {"a line appended behind a DOS end-of-file mark",
       "C:\\FILES\\A.ZIP\r\n\x1A",
       [](const TempDrive& d) { Append(d, "OUT/00680038.FLO", "C:\\FILES\\B.ZIP\n"); },
       {"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"},
       Creating(1) + Creating(2)},
      {"replaced by a rename, with the old line and a new one",
       "C:\\FILES\\A.ZIP\r\n",
       [](const TempDrive& d) {
         d.Write("OUT/NEW.TMP", "C:\\FILES\\A.ZIP\r\nC:\\FILES\\C.ZIP\r\n");
         ASSERT_EQ(
             rename(d.Host("OUT/NEW.TMP").c_str(), d.Host("OUT/00680038.FLO").c_str()),
             0);
       },
       {"C:\\FILES\\A.ZIP", "C:\\FILES\\C.ZIP"},
       Creating(1) +
           Crlf({"", "NetMail message already exists for (104/56)",
                 "with C:\\FILES\\A.ZIP in the subject line.", ""}) +
           Creating(2)},
      {"rewritten in place, shorter",
       "C:\\FILES\\A-LONGER-NAME.ZIP\r\n",
       [](const TempDrive& d) { d.Write("OUT/00680038.FLO", "C:\\FILES\\D.ZIP\r\n"); },
       {"C:\\FILES\\A-LONGER-NAME.ZIP", "C:\\FILES\\D.ZIP"},
       Creating(1) + Creating(2)},
      // A poll request (binkd -P) that a tosser fills meanwhile: its poll,
      // once, and the lines.
      {"lines appended to a poll request",
       "",
       [](const TempDrive& d) {
         Append(d, "OUT/00680038.FLO", "~C:\\X\r\nC:\\FILES\\B.ZIP\n");
       },
       {"Just POLLing around!", "C:\\FILES\\B.ZIP"},
       Creating(1) + Creating(2)},
      {"a poll request replaced by another",
       "",
       [](const TempDrive& d) {
         d.Write("OUT/NEW.TMP", "!polled again\n");
         ASSERT_EQ(
             rename(d.Host("OUT/NEW.TMP").c_str(), d.Host("OUT/00680038.FLO").c_str()),
             0);
       },
       {"Just POLLing around!"},
       Creating(1)},
      {"taken away",
       "C:\\FILES\\A.ZIP\r\n",
       [](const TempDrive& d) {
         ASSERT_EQ(unlink(d.Host("OUT/00680038.FLO").c_str()), 0);
       },
       {"C:\\FILES\\A.ZIP"},
       Creating(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", c.flow);
    bool stopped = false;
    const RunResult r = RunStoppedAt(
        d, {}, {d.Host("NETMAIL"), "fsync", "signal=STOP", "1"}, [&] { c.change(d); },
        &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterReading(r), kSearching + c.console + FinishText());
    EXPECT_EQ(Subjects(d), c.subjects);
    EXPECT_TRUE(d.List("OUT").empty());
  }
}

// Between the listing and the open (here: right after the busy flag is
// taken) the flow file vanishes, or is swapped for a link: it is passed over
// without a run-time error, and nothing is read through the link.
TEST_F(FlowFileGuardTest, VanishedOrSwappedFlowFileIsPassedOver) {
  struct Case {
    const char* what;
    std::function<void(const TempDrive&)> change;
    std::string console;
    std::vector<std::string> left;  // in OUT afterwards
  };
  const Case cases[] = {
      {"vanished",
       [](const TempDrive& d) {
         ASSERT_EQ(unlink(d.Host("OUT/00680038.FLO").c_str()), 0);
       },
       "",
       {}},
      {"swapped for a link",
       [](const TempDrive& d) {
         d.Write("ELSEWHERE.TXT", "C:\\SECRET\\FILE.ZIP\r\n");
         ASSERT_EQ(unlink(d.Host("OUT/00680038.FLO").c_str()), 0);
         ASSERT_EQ(
             symlink(d.Host("ELSEWHERE.TXT").c_str(), d.Host("OUT/00680038.FLO").c_str()),
             0);
       },
       Crlf({"Node 104/56: no regular file, skipping 00680038.FLO"}),
       {"00680038.FLO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
    d.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\B.ZIP"}));
    bool stopped = false;
    const RunResult r = RunStoppedAt(
        d, {}, {d.Host("OUT"), "linkat", "signal=STOP", "1"}, [&] { c.change(d); },
        &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterReading(r),
              kSearching + c.console +
                  Crlf({"Creating NORMAL MSG attach file 1.MSG for (104/57)"}) +
                  FinishText());
    EXPECT_EQ(Subjects(d), std::vector<std::string>{"C:\\FILES\\B.ZIP"});
    // Only the link is left: no busy flag, nothing of the other node.
    EXPECT_EQ(d.List("OUT"), c.left);
  }
}

// Flow files that a tosser writes while the run converts another, before it
// and after it in the order of the search, are converted by the same run,
// once the files found before are done.
TEST_F(FlowFileGuardTest, FlowFilesWrittenMeanwhileAreConvertedInTheSameRun) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
  bool stopped = false;
  const RunResult r = RunStoppedAt(
      d, {}, {d.Host("NETMAIL"), "fsync", "signal=STOP", "1"},
      [&] {
        d.Write("OUT/00680001.FLO", Crlf({"C:\\FILES\\B.ZIP"}));
        d.Write("OUT/00680040.FLO", Crlf({"C:\\FILES\\C.ZIP"}));
      },
      &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            kSearching + Creating(1) +
                Crlf({"Creating NORMAL MSG attach file 2.MSG for (104/1)",
                      "Creating NORMAL MSG attach file 3.MSG for (104/64)"}) +
                FinishText());
  EXPECT_EQ(Subjects(d), (std::vector<std::string>{"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP",
                                                   "C:\\FILES\\C.ZIP"}));
  EXPECT_TRUE(d.List("OUT").empty());
}

// The outbound moved away while the run works in it, and a directory made in
// its place with a flow file of the same name: the flow file read is erased
// where it was read, the rest of that directory is converted there, and the
// new directory waits for the next run, untouched.
TEST_F(FlowFileGuardTest, OutboundMovedAwayIsConvertedWhereItWent) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
  d.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\B.ZIP"}));
  bool stopped = false;
  const RunResult r = RunStoppedAt(
      d, {}, {d.Host("NETMAIL"), "fsync", "signal=STOP", "1"},
      [&] {
        ASSERT_EQ(rename(d.Host("OUT").c_str(), d.Host("OUT.OLD").c_str()), 0);
        d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\NEW.ZIP"}));
      },
      &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            kSearching + Creating(1) +
                Crlf({"Creating NORMAL MSG attach file 2.MSG for (104/57)"}) +
                FinishText());
  EXPECT_EQ(Subjects(d),
            (std::vector<std::string>{"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}));
  EXPECT_TRUE(d.List("OUT.OLD").empty());
  EXPECT_EQ(d.List("OUT"), std::vector<std::string>{"00680038.FLO"});
  EXPECT_EQ(d.Read("OUT/00680038.FLO"), Crlf({"C:\\FILES\\NEW.ZIP"}));
}

// The processes started by this test's threads and by those processes (the
// tracer and the run it traces).
std::vector<std::string> Descendants() {
  std::vector<std::string> pids, out;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream f(task.path() / "children");
    for (std::string pid; f >> pid;)
      pids.push_back(pid);
  }
  for (std::size_t i = 0; i < pids.size(); ++i) {
    out.push_back(pids[i]);
    std::ifstream f("/proc/" + pids[i] + "/task/" + pids[i] + "/children");
    for (std::string pid; f >> pid;)
      pids.push_back(pid);
  }
  return out;
}

// A line appended to the flow file read, by a tosser that opened it before
// the run took it away (the kept lines put in its place, or the file erased)
// and writes after: through the descriptor of the run, which still holds it
// open where no name reaches it any more.
void AppendToReplaced(const TempDrive& d, const std::string& rel,
                      const std::string& bytes) {
  const std::string gone = d.Host(rel) + " (deleted)";
  for (const std::string& pid : Descendants()) {
    std::error_code ec;
    const std::filesystem::path fds = "/proc/" + pid + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
      if (std::filesystem::read_symlink(fd.path(), ec).string() != gone)
        continue;
      const int out = open(fd.path().c_str(), O_WRONLY | O_APPEND);
      ASSERT_GE(out, 0);
      ASSERT_EQ(write(out, bytes.data(), bytes.size()),
                static_cast<ssize_t>(bytes.size()));
      close(out);
      return;
    }
  }
  FAIL() << "no process holds " << gone;
}

// A flow file left with a line too long for a subject is rewritten to hold
// only that line; a tosser appends a line at every step of the rewrite.
// Whenever it comes, the line is converted by this run or kept for the
// next, and once both runs are done every line that fits is one message and
// the long ones are all that the flow file holds.
TEST_F(FlowFileGuardTest, LinesAppendedWhileKeptLinesAreRewrittenAreNotLost) {
  const std::string kLong = "C:\\FILES\\" + std::string(80, 'L') + ".ZIP\r\n";
  const std::string kLong2 = "C:\\FILES\\" + std::string(80, 'M') + ".ZIP\r\n";
  const std::string kFlow = "C:\\FILES\\A.ZIP\r\n" + kLong;
  struct Case {
    const char* what;
    Injection at;  // the path "OUT" stands for the outbound's host path
    bool held;     // appended through the descriptor of the file read
    std::string appended, left;
  };
  const std::string b = "C:\\FILES\\B.ZIP\r\n";
  const Case cases[] = {
      {"messages flushed", {"NETMAIL", "fsync", "signal=STOP", "1"}, false, b, kLong},
      {"kept lines copied",
       {"OUT/00680038.FLO", "pread64", "signal=STOP", "1"},
       false,
       b,
       kLong},
      {"owner given", {"", "fchown", "signal=STOP", "1"}, false, b, kLong},
      {"permissions given", {"", "fchmod", "signal=STOP", "1"}, false, b, kLong},
      {"new file flushed", {"", "fsync", "signal=STOP", "3"}, false, b, kLong},
      {"renamed", {"OUT", "renameat", "signal=STOP", "1"}, false, b, kLong},
      {"renamed, by a tosser that had it open",
       {"OUT", "renameat", "signal=STOP", "1"},
       true,
       b,
       kLong},
      {"renamed, a long line by a tosser that had it open",
       {"OUT", "renameat", "signal=STOP", "1"},
       true,
       b + kLong2,
       kLong + kLong2},
      {"directory flushed", {"OUT", "fsync", "signal=STOP", "1"}, false, b, kLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", kFlow);
    Injection at = c.at;
    if (!at.path.empty())
      at.path = d.Host(at.path);
    bool stopped = false;
    RunResult r = RunStoppedAt(
        d, {}, at,
        [&] {
          if (c.held)
            AppendToReplaced(d, "OUT/00680038.FLO", c.appended);
          else
            Append(d, "OUT/00680038.FLO", c.appended);
        },
        &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(r.exit_code, 0);
    r = RunDovrake(d, {});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Subjects(d),
              (std::vector<std::string>{"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}));
    EXPECT_EQ(d.List("OUT"), std::vector<std::string>{"00680038.FLO"});
    EXPECT_EQ(d.Read("OUT/00680038.FLO"), c.left);
  }
}

// A tosser that opened the flow file before the run erased it writes a line
// after the erase, into the file read: the line is converted, or, when it
// cannot be, makes the flow file anew with it alone.
TEST_F(FlowFileGuardTest, LinesWrittenIntoTheFileErasedAreNotLost) {
  const std::string kLong = "C:\\FILES\\" + std::string(80, 'L') + ".ZIP\r\n";
  struct Case {
    const char* what;
    std::string appended;
    std::vector<std::string> subjects;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"a line", "C:\\FILES\\B.ZIP\r\n", {"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}, {}},
      {"a line too long for a subject", kLong, {"C:\\FILES\\A.ZIP"}, {"00680038.FLO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", "C:\\FILES\\A.ZIP\r\n");
    bool stopped = false;
    const RunResult r = RunStoppedAt(
        d, {}, {d.Host("OUT"), "unlinkat", "signal=STOP", "1"},
        [&] { AppendToReplaced(d, "OUT/00680038.FLO", c.appended); }, &stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Subjects(d), c.subjects);
    EXPECT_EQ(d.List("OUT"), c.left);
    if (!c.left.empty()) {
      EXPECT_EQ(d.Read("OUT/00680038.FLO"), c.appended);
    }
  }
}

// A run ended by a signal while it holds a flag in an outbound moved away
// removes its own flag where it went; a flag of the same name in the
// directory made in its place is another program's, and stays.
TEST_F(FlowFileGuardTest, AnEndedRunRemovesItsFlagWhereItWent) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
  StoppedRun run(d, {}, {d.Host("OUT"), "linkat", "signal=STOP", "1"});
  ASSERT_TRUE(run.WaitStopped());
  ASSERT_EQ(rename(d.Host("OUT").c_str(), d.Host("OUT.OLD").c_str()), 0);
  d.Write("OUT/00680038.BSY", "binkd\r\n");
  run.Signal(SIGTERM);
  const RunResult r = run.Finish();
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_EQ(d.List("OUT.OLD"), std::vector<std::string>{"00680038.FLO"});
  EXPECT_EQ(d.Read("OUT/00680038.BSY"), "binkd\r\n");
}

}  // namespace
