// Opens in a directory of the node: what each kind of entry gives, that a
// FIFO is never waited for, and that a link is never followed, for a file
// and for a directory.
#include "platform/files/node_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Gives each test a fresh temporary directory holding a regular file, a subdirectory, a FIFO and
// three symbolic links, one of them dangling. SetUp keeps that directory open in dir_fd_, and the
// tests pass this descriptor with bare entry names, so root_ serves only to build and remove the
// tree.
class NodeOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dovrake-nodeopen-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array.
    root_ = mkdtemp(tmpl);
    ASSERT_EQ(mkdir((root_ + "/DIR").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/ELSEWHERE").c_str(), 0755), 0);
    Put("FILE", "abc");
    Put("ELSEWHERE/SECRET", "secret");
    ASSERT_EQ(mkfifo((root_ + "/FIFO").c_str(), 0644), 0);
    ASSERT_EQ(
        symlink((root_ + "/ELSEWHERE/SECRET").c_str(), (root_ + "/FILELINK").c_str()), 0);
    ASSERT_EQ(symlink((root_ + "/ELSEWHERE").c_str(), (root_ + "/DIRLINK").c_str()), 0);
    ASSERT_EQ(symlink("/nowhere", (root_ + "/DANGLING").c_str()), 0);
    dir_fd_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd_, 0);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when dir_fd_ may still be -1.
    if (dir_fd_ >= 0)
      close(dir_fd_);
    std::error_code ec;
    // Links are removed themselves, not followed; the error_code overload reports a failure
    // without throwing.
    std::filesystem::remove_all(root_, ec);
  }
  void Put(const std::string& rel, const std::string& bytes) {
    std::FILE* f = std::fopen((root_ + "/" + rel).c_str(), "wb");
    // A fatal assertion here returns from Put alone; the calling test goes on.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string root_;
  int dir_fd_ = -1;
};

TEST_F(NodeOpenTest, EachKindOfEntry) {
  struct Case {
    const char* name;
    NodeOpen file, dir;
  };
  const Case cases[] = {
      {"FILE", NodeOpen::kOpened, NodeOpen::kOtherKind},
      {"DIR", NodeOpen::kOtherKind, NodeOpen::kOpened},
      {"FIFO", NodeOpen::kOtherKind, NodeOpen::kOtherKind},
      {"FILELINK", NodeOpen::kLink, NodeOpen::kLink},
      {"DIRLINK", NodeOpen::kLink, NodeOpen::kLink},
      {"DANGLING", NodeOpen::kLink, NodeOpen::kLink},
      {"MISSING", NodeOpen::kGone, NodeOpen::kGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A plain blocking open of the FIFO for reading or for writing alone would hang here, as
    // nothing holds its other end.
    for (int access : {O_RDONLY, O_RDWR, O_WRONLY | O_APPEND}) {
      int fd = -1;
      struct stat st;
      EXPECT_EQ(NodeOpenFile(dir_fd_, c.name, access, &fd, &st), c.file);
      EXPECT_EQ(fd >= 0, c.file == NodeOpen::kOpened);
      if (fd >= 0) {
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // "abc" is 3 bytes and stays so through all three access modes, since nothing is written.
        EXPECT_EQ(st.st_size, 3);
        close(fd);
      }
    }
    int fd = -1;
    EXPECT_EQ(NodeOpenDir(dir_fd_, c.name, &fd), c.dir);
    EXPECT_EQ(fd >= 0, c.dir == NodeOpen::kOpened);
    if (fd >= 0)
      close(fd);
  }
}

// A directory opened is the one named, and what it holds is opened through
// it; its link's target is never reached.
TEST_F(NodeOpenTest, ADirectoryHeldOpensWhatItHolds) {
  Put("DIR/INNER", "inner");
  int dir = -1;
  ASSERT_EQ(NodeOpenDir(dir_fd_, "DIR", &dir), NodeOpen::kOpened);
  int fd = -1;
  struct stat st;
  ASSERT_EQ(NodeOpenFile(dir, "INNER", O_RDONLY, &fd, &st), NodeOpen::kOpened);
  // Zero-filled, so the 5 bytes read are followed by a terminator for the string comparison.
  char buf[8] = {};
  EXPECT_EQ(read(fd, buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf), "inner");
  close(fd);
  close(dir);
}

}  // namespace
