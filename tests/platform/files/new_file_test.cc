// New files on a real temporary drive: invisible until committed, never
// replacing a name, and the directory a run fills with them.
#include "platform/files/new_file.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/files/new_file_dir.h"
#include "platform/run/current_dir.h"
#include "support/dead_pid.h"
#include "support/platform_fixture.h"

using NewFileTest = PlatformTest;

// A new file: invisible to searches until committed, never replacing a name
// taken in any case, removed when abandoned.
TEST_F(NewFileTest, CommitAndAbandon) {
  d_.Write("NETMAIL/5.msg", "five");
  NewFile nf;
  ASSERT_EQ(NewFileBegin(Text("C:\\NETMAIL"), &nf), 0);
  ASSERT_EQ(BlockWrite(&nf.file, "message", 7), 0);
  // The temporary file has no name, or a hidden one.
  for (const std::string& name : d_.List("NETMAIL"))
    EXPECT_TRUE(name == "5.msg" || name[0] == '.') << name;
  DirSearch s;
  DirSearchStart(Text("C:\\NETMAIL\\*.*"), 63, &s);
  DirEntry e;
  ASSERT_TRUE(DirSearchNext(&s, &e));
  EXPECT_EQ(e.Name, "5.MSG");
  EXPECT_FALSE(DirSearchNext(&s, &e));

  EXPECT_EQ(NewFileCommit(&nf, Text("C:\\NETMAIL\\5.MSG")), kFileExists);
  EXPECT_EQ(d_.Read("NETMAIL/5.msg"), "five");
  ASSERT_EQ(NewFileCommit(&nf, Text("C:\\NETMAIL\\6.MSG")), 0);
  EXPECT_EQ(d_.List("NETMAIL"), (std::vector<std::string>{"5.msg", "6.MSG"}));
  EXPECT_EQ(d_.Read("NETMAIL/6.MSG"), "message");
  EXPECT_EQ(SyncDirectory(Text("C:\\NETMAIL")), 0);

  NewFile gone;
  ASSERT_EQ(NewFileBegin(Text("C:\\NETMAIL\\"), &gone), 0);
  NewFileAbandon(&gone);
  EXPECT_EQ(d_.List("NETMAIL").size(), 2u);
  EXPECT_EQ(NewFileBegin(Text("C:\\NOSUCH"), &gone), kPathNotFound);

  setenv("DOVRAKE_NAME_CASE", "lower", 1);
  ResetPlatformForTesting();
  ASSERT_EQ(NewFileBegin(Text("C:\\NETMAIL"), &nf), 0);
  ASSERT_EQ(NewFileCommit(&nf, Text("C:\\NETMAIL\\7.MSG")), 0);
  EXPECT_EQ(d_.List("NETMAIL"), (std::vector<std::string>{"5.msg", "6.MSG", "7.msg"}));
}

// A directory filled through NewFileDir: a name is free unless the
// directory held it in any case when opened or it was committed since; a
// name that another program makes meanwhile is never replaced, and counts as
// taken from then on; the case of new names follows DOVRAKE_NAME_CASE.
TEST_F(NewFileTest, DirectoryFilledWithoutLooks) {
  d_.Write("NETMAIL/5.msg", "five");
  NewFileDir dir;
  ASSERT_EQ(NewFileDirOpen(Text("C:\\NETMAIL"), &dir), 0);
  EXPECT_TRUE(NewFileDirHas(dir, Text("5.MSG")));
  EXPECT_TRUE(NewFileDirHas(dir, Text("nul")));
  EXPECT_FALSE(NewFileDirHas(dir, Text("6.MSG")));

  auto commit = [&](const std::string& name, const std::string& bytes) {
    NewFile nf;
    int rc = NewFileBeginIn(&dir, &nf);
    if (rc != 0)
      return rc;
    rc = BlockWrite(&nf.file, bytes.data(), bytes.size());
    if (rc == 0)
      rc = NewFileCommitIn(&dir, &nf, Text(name));
    if (rc != 0)
      NewFileAbandon(&nf);
    return rc;
  };
  EXPECT_EQ(commit("5.MSG", "not five"), kFileExists);
  EXPECT_EQ(d_.Read("NETMAIL/5.msg"), "five");
  ASSERT_EQ(commit("6.MSG", "six"), 0);
  EXPECT_TRUE(NewFileDirHas(dir, Text("6.msg")));

  // Another program's 7.MSG is not seen, but not replaced either.
  d_.Write("NETMAIL/7.MSG", "theirs");
  EXPECT_FALSE(NewFileDirHas(dir, Text("7.MSG")));
  EXPECT_EQ(commit("7.MSG", "ours"), kFileExists);
  EXPECT_EQ(d_.Read("NETMAIL/7.MSG"), "theirs");
  EXPECT_TRUE(NewFileDirHas(dir, Text("7.MSG")));

  setenv("DOVRAKE_NAME_CASE", "lower", 1);
  ResetPlatformForTesting();
  ASSERT_EQ(NewFileDirOpen(Text("C:\\NETMAIL"), &dir), 0);
  EXPECT_TRUE(NewFileDirHas(dir, Text("6.MSG")));
  ASSERT_EQ(commit("8.MSG", "eight"), 0);
  EXPECT_EQ(NewFileDirSync(&dir), 0);
  EXPECT_EQ(d_.List("NETMAIL"),
            (std::vector<std::string>{"5.msg", "6.MSG", "7.MSG", "8.msg"}));
  EXPECT_EQ(d_.Read("NETMAIL/8.msg"), "eight");

  // A lookup by path afterwards sees the directory as it is.
  EXPECT_TRUE(FileExists(Text("C:\\NETMAIL\\8.MSG")));
  EXPECT_TRUE(FileExists(Text("C:\\NETMAIL\\7.MSG")));

  NewFileDir missing;
  EXPECT_EQ(NewFileDirOpen(Text("C:\\NOSUCH"), &missing), kPathNotFound);
  EXPECT_FALSE(NewFileDirHas(missing, Text("1.MSG")));
  NewFile nf;
  EXPECT_EQ(NewFileBeginIn(&missing, &nf), kPathNotFound);
}

// What other programs do in the directory after the open counts at the next
// commit: a name made in another case is taken (their file untouched), a
// name erased is free again; unwatched, the directory is asked instead.
TEST_F(NewFileTest, CommitSeesOtherProgramsSinceTheOpen) {
  d_.Write("NETMAIL/5.msg", "five");
  auto commit = [&](NewFileDir* dir, const std::string& name) {
    NewFile nf;
    int rc = NewFileBeginIn(dir, &nf);
    if (rc == 0)
      rc = BlockWrite(&nf.file, "ours", 4);
    if (rc == 0)
      rc = NewFileCommitIn(dir, &nf, Text(name));
    if (rc != 0)
      NewFileAbandon(&nf);
    return rc;
  };
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "unwatched");
    NewFileDir dir;
    ASSERT_EQ(NewFileDirOpen(Text("C:\\NETMAIL"), &dir), 0);
    if (watched)
      WatchedNamesWatchNow(&dir.names);
    else
      WatchedNamesStopWatching(&dir.names);
    d_.Write("NETMAIL/643.msg", "theirs");
    EXPECT_EQ(commit(&dir, "643.MSG"), kFileExists);
    EXPECT_EQ(d_.Read("NETMAIL/643.msg"), "theirs");
    EXPECT_EQ(unlink(d_.Host("NETMAIL/643.msg").c_str()), 0);
    if (watched && dir.names.notify_fd >= 0) {
      EXPECT_EQ(unlink(d_.Host("NETMAIL/5.msg").c_str()), 0);
      EXPECT_EQ(commit(&dir, "5.MSG"), 0);
      EXPECT_EQ(d_.List("NETMAIL"), (std::vector<std::string>{"5.MSG"}));
    }
    NewFileDirClose(&dir);
  }
}

// The hidden files that a killed run leaves (a message's named temporary
// file, a flow file's replacement) go when the next run holds the directory
// to write in it; those of a run still at work, and anything else, stay.
TEST_F(NewFileTest, TheTempFilesOfRunsThatAreGoneAreRemoved) {
  const std::string dead = std::to_string(DeadPid());
  const std::string live = std::to_string(getppid());
  const std::vector<std::string> gone = {".dovrake-" + dead + "-0.tmp",
                                         ".dovrake-" + dead + "-r12.tmp"};
  const std::vector<std::string> kept = {
      ".dovrake-" + live + "-r1.tmp",      // its run is still at work
      ".dovrake-" + dead + "-x.tmp",       // not a name of ours
      ".dovrake-" + dead + "-r1.tmp.bak",  // nor this
      ".dovrake--1.tmp",
      ".other-" + dead + "-1.tmp",
      ".dovrake-" + dead + "-r3.tmp",  // a link, below
      "5.MSG",
  };
  for (const std::string& name : gone)
    d_.Write("NETMAIL/" + name, "left");
  for (const std::string& name : kept) {
    if (name.find("-r3.") != std::string::npos) {
      d_.Write("ELSEWHERE", "keep");
      ASSERT_EQ(symlink(d_.Host("ELSEWHERE").c_str(), d_.Host("NETMAIL/" + name).c_str()),
                0);
    } else {
      d_.Write("NETMAIL/" + name, "keep");
    }
  }
  NewFileDir dir;
  ASSERT_EQ(NewFileDirOpen(Text("C:\\NETMAIL"), &dir), 0);
  // Held only (as dovrake-status holds it), the directory stays as it is.
  EXPECT_EQ(d_.List("NETMAIL").size(), gone.size() + kept.size());
  NewFileDirRemoveLeftTemps(&dir);
  for (const std::string& name : gone)
    EXPECT_FALSE(NewFileDirHas(dir, Text(name))) << name;
  std::vector<std::string> want = kept;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(d_.List("NETMAIL"), want);
  EXPECT_EQ(d_.Read("ELSEWHERE"), "keep");
  NewFileDirClose(&dir);
}
