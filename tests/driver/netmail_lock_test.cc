// Two runs at once, and other programs writing messages meanwhile: a second
// run waits for the first (and says so), nothing is converted twice, every
// "Creating" line names a file that is there at the end, and no message is
// made beside a name in another letter case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/drive_state.h"
#include "support/e2e.h"
#include "support/traced.h"

namespace {

// True once /proc/locks shows pid waiting for a lock.
bool WaitsForALock(pid_t pid) {
  std::ifstream f("/proc/locks");
  std::string line;
  // A waiter's line: "N: -> FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE 0 EOF".
  const std::string who = std::to_string(pid);
  while (std::getline(f, line)) {
    std::istringstream fields(line);
    std::string field;
    bool waiting = false;
    while (fields >> field) {
      if (field == "->")
        waiting = true;
      else if (waiting && field == who)
        return true;
    }
  }
  return false;
}

// Every "Creating ... N.MSG" line of out names a file of NETMAIL, in any
// letter case.
void ExpectCreatedFilesExist(const TempDrive& d, const std::string& out) {
  std::set<std::string> there;
  for (const std::string& name : d.List("NETMAIL"))
    there.insert(Upper(name));
  static const std::regex kCreating("Creating [A-Z]+ MSG attach file ([0-9]+\\.MSG)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), kCreating);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(there.count((*it)[1].str()), 1u) << (*it)[0].str();
  }
}

TEST(NetMailLock, ASecondRunWaitsForTheFirst) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}));
  d.Write("OUT/00680039.FLO", Crlf({"C:\\FILES\\C.ZIP"}));
  d.Write("OUT/0068003A.FLO", Crlf({"C:\\FILES\\D.ZIP"}));

  // Run A stops once its first flow file's messages are on disk.
  StoppedRun a(d, {}, {d.Host("NETMAIL"), "fsync", "signal=STOP", "1"});
  ASSERT_TRUE(a.WaitStopped());
  std::atomic<pid_t> b_pid{0};
  RunResult rb;
  std::thread b([&] {
    RunOptions opt;
    opt.started = [&](pid_t pid) { b_pid = pid; };
    rb = RunDovrake(d, {}, opt);
  });
  bool waited = false;
  for (int i = 0; i < 5000 && !waited; ++i) {
    waited = b_pid != 0 && WaitsForALock(b_pid);
    if (!waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(waited) << "the second run did not wait for the first";
  a.Continue();
  const RunResult ra = a.Finish();
  b.join();

  EXPECT_EQ(ra.exit_code, 0);
  EXPECT_EQ(rb.exit_code, 0);
  EXPECT_EQ(AfterReading(rb), Crlf({"Waiting for another run to release C:\\NETMAIL...",
                                    "", "Searching C:\\OUT for *.?LO files...", ""}) +
                                  FinishText());
  std::multiset<std::string> subjects;
  for (const std::string& name : d.List("NETMAIL")) {
    StoredMsg m;
    ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/" + name), &m));
    subjects.insert(m.subject);
  }
  EXPECT_EQ(subjects,
            (std::multiset<std::string>{"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP",
                                        "C:\\FILES\\C.ZIP", "C:\\FILES\\D.ZIP"}));
  ExpectCreatedFilesExist(d, ra.out);
  EXPECT_TRUE(d.List("OUT").empty());
}

// Another program holds the lock for longer than LOCK_WAIT allows: the run
// stops with one line naming the directory and the holder, converts nothing,
// and exits 75 when strict (a scheduler may try again later).
TEST(NetMailLock, AWaitLongerThanLockWaitStopsTheRun) {
  struct Case {
    const char* lock_wait;
    const char* waiting;  // the line printed before the wait, if any
  };
  const Case cases[] = {
      {"0", nullptr},
      {"1", "Waiting for another run to release C:\\NETMAIL..."},
  };
  for (const Case& c : cases) {
    for (const bool strict : {false, true}) {
      SCOPED_TRACE(std::string(c.lock_wait) + (strict ? " strict" : " plain"));
      TempDrive d;
      MakeNode(d, Crlf({std::string("LOCK_WAIT ") + c.lock_wait}));
      d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
      const int fd = open(d.Host("NETMAIL").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
      RunOptions opt;
      if (strict)
        opt.env = {{"DOVRAKE_EXIT_STATUS", "strict"}};
      const RunResult r = RunDovrake(d, {}, opt);
      close(fd);

      const std::string stop = "*** ERROR:  C:\\NETMAIL is still locked by process " +
                               std::to_string(getpid()) + " after " + c.lock_wait +
                               " second(s).";
      EXPECT_EQ(AfterReading(r),
                (c.waiting != nullptr ? Crlf({c.waiting}) : "") + Crlf({"", stop, ""}));
      EXPECT_EQ(r.exit_code, strict ? 75 : 0);
      EXPECT_NE(r.err.find("the run stopped: the NetMail directory held by another "
                           "program"),
                std::string::npos)
          << r.err;
      EXPECT_TRUE(d.List("NETMAIL").empty());
      EXPECT_TRUE(d.Exists("OUT/00680038.FLO"));
    }
  }
}

// A file system without locks: one warning that runs are not kept apart,
// and the run does its work as before there was a lock.
TEST(NetMailLock, NoLocksOnTheFileSystemIsOneWarning) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP"}));
  const RunResult r =
      RunInjected(d, {}, {d.Host("NETMAIL"), "flock", "error=ENOLCK", "1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                  "Creating NORMAL MSG attach file 1.MSG for (104/56)"}) +
                FinishText());
  const std::string warning = "dovrake: lock C:\\NETMAIL (" + d.Host("NETMAIL") +
                              "): No locks available; runs at the same time are "
                              "not kept apart\n";
  EXPECT_EQ(r.err, warning);
}

// Another program stores 2.msg after the run has read the directory's names
// and made 1.MSG: the next message goes to 3.MSG, never to 2.MSG beside it,
// and no line names a 2.MSG of this run.
TEST(NetMailLock, NoMessageBesideANameInAnotherCase) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP"}));
  const std::string theirs = StoredMsgBytes("C:\\THEIRS.ZIP", 1, 1, 0x0181);
  bool stopped = false;
  const RunResult r = RunStoppedAt(
      d, {}, {d.Host("NETMAIL"), "linkat", "signal=STOP", "1"},
      [&] { d.Write("NETMAIL/2.msg", theirs); }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                  "Creating NORMAL MSG attach file 1.MSG for (104/56)",
                  "Creating NORMAL MSG attach file 3.MSG for (104/56)"}) +
                FinishText());
  EXPECT_EQ(d.List("NETMAIL"), (std::vector<std::string>{"1.MSG", "2.msg", "3.MSG"}));
  EXPECT_EQ(d.Read("NETMAIL/2.msg"), theirs);
  ExpectCreatedFilesExist(d, r.out);
}

}  // namespace
