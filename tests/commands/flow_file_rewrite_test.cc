// The rewrite of a flow file down to its lines too long for a subject: the
// hidden replacement a killed run left is removed by the next run, and the
// rewritten file keeps its owner, group and permissions where it may.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/traced.h"

namespace {

// A run killed while it rewrites a flow file leaves the hidden replacement
// behind; the next run removes it, and keeps the flow file's line as before.
TEST(FlowFileRewrite, TheReplacementAKilledRunLeftIsRemovedByTheNext) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  TempDrive d;
  MakeNode(d);
  const std::string line = "C:\\FILES\\" + std::string(70, 'L') + ".ZIP";
  d.Write("OUT/00680038.FLO", Crlf({"C:\\FILES\\A.ZIP", line}));
  // The flushes: the message, the NetMail directory, the replacement.
  StoppedRun killed(d, {}, {"", "fsync", "signal=STOP", "3"});
  ASSERT_TRUE(killed.WaitStopped());
  bool left = false;
  for (const std::string& name : d.List("OUT"))
    left = left || name.rfind(".dovrake-", 0) == 0;
  EXPECT_TRUE(left) << "the run stopped before its replacement was made";
  killed.Signal(SIGKILL);
  killed.Continue();
  EXPECT_EQ(killed.Finish().term_signal, SIGKILL);

  const RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(d.List("OUT"), std::vector<std::string>{"00680038.FLO"});
  EXPECT_EQ(d.Read("OUT/00680038.FLO"), Crlf({line}));
  EXPECT_EQ(d.List("NETMAIL"), std::vector<std::string>{"1.MSG"});
}

// A flow file that a tosser shares through its group comes back from the
// rewrite of its kept lines with its owner where the run may give it (root),
// else with its group and permissions (a run of a member of the group), and
// with a line on standard error where even those cannot be given.
TEST(FlowFileRewrite, KeepsOwnerGroupAndPermissions) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to make files of other users";
  if (access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "setpriv is not installed";
  const uid_t kNobody = 65534;
  const gid_t kUsers = 100;
  struct Case {
    const char* what;
    bool as_nobody;  // else root, with umask 077
    uid_t uid;
    gid_t gid;
    mode_t mode;
    uid_t want_uid;
    gid_t want_gid;
    bool warned;
  };
  const Case cases[] = {
      {"root keeps the owner", false, kNobody, kUsers, 0660, kNobody, kUsers, false},
      {"a member keeps the group", true, 0, kUsers, 0660, kNobody, kUsers, false},
      {"another group cannot be kept", true, 0, 4242, 0664, kNobody, kUsers, true},
  };
  const std::string kLong = "C:\\FILES\\" + std::string(80, 'L') + ".ZIP\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", "C:\\FILES\\A.ZIP\r\n" + kLong);
    const std::string flow = d.Host("OUT/00680038.FLO");
    ASSERT_EQ(chown(flow.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(chmod(flow.c_str(), c.mode), 0);
    RunOptions opt;
    std::vector<std::string> args;
    if (c.as_nobody) {
      ASSERT_EQ(chmod(d.root().c_str(), 0755), 0);
      for (const char* dir : {"NETMAIL", "OUT"}) {
        ASSERT_EQ(chown(d.Host(dir).c_str(), 0, kUsers), 0);
        ASSERT_EQ(chmod(d.Host(dir).c_str(), 0775), 0);
      }
      opt.binary = "/usr/bin/setpriv";
      args = {"--reuid=65534", "--regid=100", "--groups=100", "--", DOVRAKE_BINARY};
    }
    const mode_t old_mask = umask(c.as_nobody ? 022 : 077);
    const RunResult r = RunDovrake(d, args, opt);
    umask(old_mask);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(d.Read("OUT/00680038.FLO"), kLong);
    struct stat st;
    ASSERT_EQ(stat(flow.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.want_uid);
    EXPECT_EQ(st.st_gid, c.want_gid);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(
        r.err.find("dovrake: C:\\OUT\\00680038.FLO: rewritten with its kept lines, "
                   "but its group or permissions could not be kept") != std::string::npos,
        c.warned)
        << r.err;
  }
}

}  // namespace
