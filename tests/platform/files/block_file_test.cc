// Block files, and what judging a busy flag needs, on a real temporary drive.
// These tests run as root on the build machine, which is the point of the
// read-only cases: the layer refuses what the host would allow.
#include "platform/files/block_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/files/new_file.h"
#include "platform/files/process.h"
#include "support/platform_fixture.h"

namespace {

// A busy flag made as the run makes one: complete, under a name no entry
// holds in any case, and kept when this process ends.
int CreateFlag(const char* path) {
  NewFile nf;
  int rc = NewFileBegin(Text("C:\\OUT"), &nf);
  if (rc == 0)
    rc = NewFileCommitErasedOnExit(&nf, Text(path));
  if (rc != 0)
    NewFileAbandon(&nf);
  KeepOnExit(Text(path));
  return rc;
}

int Create(const std::string& path, const std::string& bytes) {
  BlockFile f;
  int rc = BlockCreate(Text(path), &f);
  if (rc != 0)
    return rc;
  rc = BlockWrite(&f, bytes.data(), bytes.size());
  BlockClose(&f);
  return rc;
}

int OpenClose(int (*open)(const Text&, BlockFile*), const std::string& path) {
  BlockFile f;
  int rc = open(Text(path), &f);
  if (rc == 0)
    BlockClose(&f);
  return rc;
}

}  // namespace

using BlockFileTest = PlatformTest;

// The error numbers of opening, creating and erasing, the read-only
// attribute enforced for root as well.
TEST_F(BlockFileTest, OpenCreateEraseErrors) {
  d_.Write("RO.MSG", "keep");
  chmod(d_.Host("RO.MSG").c_str(), 0444);
  d_.Write("RW.MSG", "x");
  d_.MakeDir("DIR");
  ASSERT_EQ(mkfifo(d_.Host("PIPE").c_str(), 0644), 0);
  struct Case {
    const char* path;
    int open, create, erase;
  } cases[] = {
      {"RO.MSG", 5, 5, 5},       {"ro.msg", 5, 5, 5},
      {"MISSING.MSG", 2, 0, 0},  // made by the create
      {"NODIR\\X.MSG", 3, 3, 3}, {"RW.MSG\\X", 3, 3, 3},
      {"DIR", 5, 5, 5},          {"PIPE", 5, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OpenClose(BlockOpen, c.path), c.open);
    EXPECT_EQ(OpenClose(BlockCreate, c.path), c.create);
    EXPECT_EQ(EraseFile(Text(c.path)), c.erase);
  }
  EXPECT_EQ(d_.Read("RO.MSG"), "keep");
  // A NUL byte in a name names nothing; it must not create the name before it.
  BlockFile f;
  EXPECT_EQ(BlockCreate(Text(std::string_view("A\0B", 3)), &f), 2);
  EXPECT_FALSE(d_.Exists("A"));
}

// Read and write by exact counts; size; truncation in place.
TEST_F(BlockFileTest, ReadWriteSizeTruncate) {
  ASSERT_EQ(Create("C:\\DATA.BIN", "0123456789"), 0);
  BlockFile f;
  ASSERT_EQ(BlockOpen(Text("data.bin"), &f), 0);
  char buf[16];
  std::size_t got = 0;
  EXPECT_EQ(BlockRead(&f, buf, 4, &got), 0);
  EXPECT_EQ(std::string(buf, got), "0123");
  EXPECT_EQ(BlockRead(&f, buf, 10, &got), 100);  // fewer than asked
  EXPECT_EQ(std::string(buf, got), "456789");
  int32_t size = 0;
  EXPECT_EQ(BlockSize(&f, &size), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(BlockTruncate(&f), 0);
  EXPECT_EQ(BlockWrite(&f, "ab", 2), 0);
  EXPECT_EQ(BlockClose(&f), 0);
  EXPECT_EQ(BlockClose(&f), 103);
  EXPECT_EQ(d_.Read("DATA.BIN"), "ab");
}

// An existing name in another case is the file; a new one is made as given,
// or in lower case with DOVRAKE_NAME_CASE=lower.
TEST_F(BlockFileTest, CreateKeepsOneNamePerCase) {
  d_.Write("12.msg", "old");
  ASSERT_EQ(Create("C:\\12.MSG", "new"), 0);
  EXPECT_EQ(d_.List(""), (std::vector<std::string>{"12.msg"}));
  EXPECT_EQ(d_.Read("12.msg"), "new");

  ASSERT_EQ(Create("C:\\Mixed.Msg", "a"), 0);
  setenv("DOVRAKE_NAME_CASE", "lower", 1);
  ResetPlatformForTesting();
  ASSERT_EQ(Create("C:\\UPPER.MSG", "b"), 0);
  ASSERT_EQ(Create("C:\\MIXED.MSG", "c"), 0);
  EXPECT_EQ(d_.List(""), (std::vector<std::string>{"12.msg", "Mixed.Msg", "upper.msg"}));
  EXPECT_EQ(d_.Read("Mixed.Msg"), "c");
}

// Links at the last component: never created or truncated through, not
// opened by BlockOpenRegular, removed themselves by EraseFile.
TEST_F(BlockFileTest, SymbolicLinks) {
  d_.Write("TARGET", "target");
  ASSERT_EQ(symlink("TARGET", d_.Host("LINK").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", d_.Host("DANGLING").c_str()), 0);
  EXPECT_EQ(OpenClose(BlockCreate, "LINK"), 5);
  EXPECT_EQ(OpenClose(BlockCreate, "DANGLING"), 5);
  EXPECT_FALSE(d_.Exists("NOWHERE"));
  EXPECT_EQ(OpenClose(BlockOpenRegular, "LINK"), 5);
  EXPECT_EQ(OpenClose(BlockOpenRegular, "TARGET"), 0);
  EXPECT_EQ(OpenClose(BlockOpen, "LINK"), 0);
  NewFile nf;
  ASSERT_EQ(NewFileBegin(Text("C:\\"), &nf), 0);
  EXPECT_EQ(NewFileCommit(&nf, Text("DANGLING")), kFileExists);
  NewFileAbandon(&nf);
  EXPECT_EQ(EraseFile(Text("LINK")), 0);
  EXPECT_EQ(EraseFile(Text("dangling")), 0);
  EXPECT_EQ(d_.List(""), (std::vector<std::string>{"TARGET"}));
  EXPECT_EQ(d_.Read("TARGET"), "target");
}

// Opening what a search found opens the file that the DOS path names: the
// exact spelling among case variants, and a read-only file not at all.
TEST_F(BlockFileTest, OpenFoundOpensWhatThePathNames) {
  d_.Write("D/1.msg", "one");
  d_.Write("D/2.MSG", "two upper");
  d_.Write("D/2.msg", "two lower");
  d_.Write("D/3.Msg", "three");
  chmod(d_.Host("D/3.Msg").c_str(), 0444);
  DirSearch s;
  DirSearchStartNames(Text("C:\\D\\*.MSG"), 0, &s);
  std::vector<std::string> got;
  DirEntry e;
  while (DirSearchNext(&s, &e)) {
    Text path("C:\\D\\");
    path.Append(e.Name);
    BlockFile f;
    int rc = BlockOpenFound(s, path, &f);
    std::string bytes(16, '\0');
    std::size_t n = 0;
    if (rc == 0) {
      BlockRead(&f, bytes.data(), bytes.size(), &n);
      BlockClose(&f);
    }
    got.push_back(std::string(e.Name.view()) + "=" + std::to_string(rc) + ":" +
                  bytes.substr(0, n));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"1.MSG=0:one", "2.MSG=0:two upper",
                                           "2.MSG=0:two upper", "3.MSG=5:"}));
}

TEST_F(BlockFileTest, BusyFlagCreateAndAge) {
  d_.Write("OUT/00680038.bsy", "");
  EXPECT_EQ(CreateFlag("C:\\OUT\\00680038.BSY"), kFileExists);
  ASSERT_EQ(CreateFlag("C:\\OUT\\00680039.BSY"), 0);
  EXPECT_EQ(CreateFlag("C:\\OUT\\00680039.bsy"), kFileExists);
  EXPECT_EQ(d_.List("OUT"), (std::vector<std::string>{"00680038.bsy", "00680039.BSY"}));
  int32_t age = -1;
  EXPECT_EQ(FileAgeSeconds(Text("C:\\OUT\\00680039.BSY"), &age), 0);
  EXPECT_GE(age, 0);
  EXPECT_EQ(FileAgeSeconds(Text("C:\\OUT\\MISSING"), &age), kFileNotFound);
  EXPECT_TRUE(ProcessIsRunning(CurrentProcessId()));
}

// A write that the host cuts short (here a file size limit) is error 101,
// not a signal.
TEST_F(BlockFileTest, ShortWriteIsError101) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {100, 100};
    setrlimit(RLIMIT_FSIZE, &lim);
    BlockFile f;
    if (BlockCreate(Text("BIG.DAT"), &f) != 0)
      _exit(1);
    std::string bytes(200, 'x');
    _exit(BlockWrite(&f, bytes.data(), bytes.size()));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
}
