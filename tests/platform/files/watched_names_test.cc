// A held directory's names as other programs change them after the open:
// names made in another letter case are taken, names erased are free again,
// a name held in two spellings stays taken until both are gone; lost reports
// mean a fresh read, and without a watch the directory itself is asked.
#include "platform/files/watched_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "support/e2e.h"

namespace {

// The test drive's directory rel, held open as a run holds it.
class HeldDir {
 public:
  HeldDir(const TempDrive& d, const std::string& rel)
      : fd_(open(d.Host(rel).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~HeldDir() {
    if (fd_ >= 0)
      close(fd_);
  }
  HeldDir(const HeldDir&) = delete;
  HeldDir& operator=(const HeldDir&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Whether the drive lies on a file system that is watched (the common local
// ones); elsewhere (an overlay, a network file system) the tests of the
// watch have nothing to test.
bool DriveWatched(const TempDrive& d) {
  struct statfs fs;
  if (statfs(d.root().c_str(), &fs) != 0)
    return false;
  const auto type = static_cast<uint32_t>(fs.f_type);
  return type == EXT4_SUPER_MAGIC || type == TMPFS_MAGIC || type == XFS_SUPER_MAGIC ||
         type == BTRFS_SUPER_MAGIC;
}

void Erase(const TempDrive& d, const std::string& rel) {
  ASSERT_EQ(unlink(d.Host(rel).c_str()), 0) << rel;
}

void Move(const TempDrive& d, const std::string& from, const std::string& to) {
  ASSERT_EQ(rename(d.Host(from).c_str(), d.Host(to).c_str()), 0) << from << " " << to;
}

TEST(WatchedNames, OtherProgramsChangesAfterTheOpenAreSeen) {
  TempDrive d;
  if (!DriveWatched(d))
    GTEST_SKIP() << "the test drive's file system is not watched";
  d.Write("NETMAIL/5.msg", "");
  d.Write("NETMAIL/7.msg", "");
  d.MakeDir("ELSE");
  HeldDir dir(d, "NETMAIL");
  WatchedNames w;
  WatchedNamesOpen(dir.fd(), &w);
  WatchedNamesWatchNow(&w);
  ASSERT_GE(w.notify_fd, 0);
  EXPECT_TRUE(WatchedNamesHas(w, "5.MSG"));

  // Made in another case than ours, moved in, erased, moved out.
  d.Write("NETMAIL/643.msg", "theirs");
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "643.MSG"));
  Erase(d, "NETMAIL/5.msg");
  EXPECT_FALSE(WatchedNamesTakenNow(&w, "5.MSG"));
  d.Write("ELSE/10.msg", "");
  Move(d, "ELSE/10.msg", "NETMAIL/10.msg");
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "10.MSG"));
  Move(d, "NETMAIL/643.msg", "ELSE/643.msg");
  EXPECT_FALSE(WatchedNamesTakenNow(&w, "643.MSG"));

  // Two spellings of one name: taken until both are gone.
  d.Write("NETMAIL/7.MSG", "");
  Erase(d, "NETMAIL/7.msg");
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "7.MSG"));
  Erase(d, "NETMAIL/7.MSG");
  EXPECT_FALSE(WatchedNamesTakenNow(&w, "7.MSG"));

  // A rename over a name that is there, and a name of ours, which the watch
  // reports as well: each is one name, free once it is erased.
  d.Write("NETMAIL/11.msg", "");
  Move(d, "NETMAIL/10.msg", "NETMAIL/11.msg");
  EXPECT_FALSE(WatchedNamesTakenNow(&w, "10.MSG"));
  Erase(d, "NETMAIL/11.msg");
  EXPECT_FALSE(WatchedNamesTakenNow(&w, "11.MSG"));
  d.Write("NETMAIL/12.MSG", "ours");
  WatchedNamesAdd(&w, "12.MSG");
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "12.MSG"));
  Erase(d, "NETMAIL/12.MSG");
  EXPECT_FALSE(WatchedNamesTakenNow(&w, "12.MSG"));
  EXPECT_GE(w.notify_fd, 0);
  WatchedNamesClose(&w);
  EXPECT_EQ(w.notify_fd, -1);
}

// More reports than the host keeps: those after the last kept one are lost,
// so the names are read anew, and the watch goes on.
TEST(WatchedNames, LostReportsMeanAFreshRead) {
  TempDrive d;
  long limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  if (!DriveWatched(d) || limit <= 0 || limit > (1L << 20))
    GTEST_SKIP() << "no watch here, or no small limit of reports to pass";
  d.Write("NETMAIL/5.msg", "");
  d.Write("NETMAIL/FLOOD.A", "");
  HeldDir dir(d, "NETMAIL");
  WatchedNames w;
  WatchedNamesOpen(dir.fd(), &w);
  WatchedNamesWatchNow(&w);
  ASSERT_GE(w.notify_fd, 0);
  // Each rename is two reports.
  for (long i = 0; i <= limit / 2; ++i)
    Move(d, i % 2 ? "NETMAIL/FLOOD.B" : "NETMAIL/FLOOD.A",
         i % 2 ? "NETMAIL/FLOOD.A" : "NETMAIL/FLOOD.B");
  Erase(d, "NETMAIL/5.msg");
  d.Write("NETMAIL/643.msg", "");
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "643.MSG"));
  EXPECT_FALSE(WatchedNamesHas(w, "5.MSG"));
  ASSERT_GE(w.notify_fd, 0);
  d.Write("NETMAIL/644.msg", "");
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "644.MSG"));
  WatchedNamesClose(&w);
}

// A run that asks for few names pays for no watch; once it has asked for
// kWatchAfter, the watch starts with the names read afresh, so that what
// other programs made or erased before it began counts as well.
TEST(WatchedNames, TheWatchStartsOnceItPays) {
  TempDrive d;
  if (!DriveWatched(d))
    GTEST_SKIP() << "the test drive's file system is not watched";
  d.Write("NETMAIL/5.msg", "");
  HeldDir dir(d, "NETMAIL");
  WatchedNames w;
  WatchedNamesOpen(dir.fd(), &w);
  EXPECT_EQ(w.notify_fd, -1);
  d.Write("NETMAIL/643.msg", "");
  Erase(d, "NETMAIL/5.msg");
  for (int i = 1; i < kWatchAfter; ++i) {
    ASSERT_EQ(w.notify_fd, -1) << i;
    ASSERT_FALSE(WatchedNamesTakenNow(&w, "1" + std::to_string(i) + ".MSG"));
  }
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "643.MSG"));
  ASSERT_GE(w.notify_fd, 0);
  EXPECT_FALSE(WatchedNamesHas(w, "5.MSG"));
  d.Write("NETMAIL/644.msg", "");
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "644.MSG"));
  WatchedNamesClose(&w);
}

// Without a watch, the other spellings of a name are asked of the directory
// (each one for a short name, a listing for one of more letters).
TEST(WatchedNames, UnwatchedAsksTheDirectory) {
  TempDrive d;
  d.Write("NETMAIL/5.msg", "");
  HeldDir dir(d, "NETMAIL");
  WatchedNames w;
  WatchedNamesOpen(dir.fd(), &w);
  WatchedNamesStopWatching(&w);
  EXPECT_EQ(w.notify_fd, -1);

  d.Write("NETMAIL/643.msg", "");
  d.Write("NETMAIL/0068000a.bsy", "");
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "643.MSG"));
  EXPECT_TRUE(WatchedNamesTakenNow(&w, "0068000A.BSY"));
  EXPECT_FALSE(WatchedNamesTakenNow(&w, "644.MSG"));
  WatchedNamesClose(&w);
}

}  // namespace
