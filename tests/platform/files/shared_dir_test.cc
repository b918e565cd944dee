// The files of an outbound directory held open: a file the run owns for a
// while (a busy flag) made, refused beside another spelling and erased, its
// name free again afterwards; and the searches, reads and erases through the
// held directory, in the directory itself wherever it has gone.
#include "platform/files/shared_dir.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/files/block_file.h"
#include "platform/files/new_file_dir.h"
#include "platform/files/temp_file.h"
#include "support/platform_fixture.h"

namespace {

using SharedDirTest = PlatformTest;

// The names that a search for pattern in dir finds, as it shows them.
std::vector<std::string> Found(const NewFileDir& dir, const char* pattern) {
  std::vector<std::string> hosts, names;
  ListSharedNames(dir, Text(pattern), &hosts);
  for (const std::string& host : hosts)
    names.emplace_back(SharedNameOfHost(host).dos.view());
  return names;
}

int MakeOwned(NewFileDir* dir, const char* name) {
  NewFile nf;
  int rc = NewFileBeginIn(dir, &nf);
  if (rc != kDosOk)
    return rc;
  rc = BlockWrite(&nf.file, "123\r\n", 5);
  if (rc == kDosOk)
    rc = CommitOwnedFile(dir, &nf, Text(name));
  if (rc != kDosOk)
    NewFileAbandon(&nf);
  return rc;
}

// The flags of two flow files of one node, one after the other: the name
// that the first erase gives back is free for the second, while it is held
// no second one of it is made, in any spelling.
TEST_F(SharedDirTest, AnErasedFlagGivesItsNameBack) {
  d_.Write("OUT/00680038.CLO", "");
  d_.Write("OUT/00680038.FLO", "");
  NewFileDir dir;
  ASSERT_EQ(NewFileDirOpen(Text("C:\\OUT"), &dir), 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(MakeOwned(&dir, "00680038.BSY"), 0);
    EXPECT_EQ(d_.Read("OUT/00680038.BSY"), "123\r\n");
    EXPECT_TRUE(NewFileDirHas(dir, Text("00680038.bsy")));
    EXPECT_EQ(MakeOwned(&dir, "00680038.BSY"), kFileExists);
    EXPECT_EQ(MakeOwned(&dir, "00680038.bsy"), kFileExists);
    EXPECT_EQ(Found(dir, "*.BSY"), std::vector<std::string>{"00680038.BSY"});
    ASSERT_EQ(EraseOwnedFile(&dir, Text("00680038.BSY")), 0);
    EXPECT_FALSE(NewFileDirHas(dir, Text("00680038.BSY")));
    EXPECT_TRUE(Found(dir, "*.BSY").empty());
  }
  EXPECT_EQ(EraseOwnedFile(&dir, Text("00680038.BSY")), kFileNotFound);
  EXPECT_EQ(d_.List("OUT"), (std::vector<std::string>{"00680038.CLO", "00680038.FLO"}));
  NewFileDirClose(&dir);
}

// Once the directory is moved away, the searches, reads and erases through
// the held directory go on where it went, and a directory made in its place
// is left alone.
TEST_F(SharedDirTest, TheHeldDirectoryIsWorkedOnWhereItWent) {
  d_.Write("OUT/00680038.FLO", "A\r\n");
  d_.Write("OUT/00680039.hlo", "B\r\n");
  NewFileDir dir;
  ASSERT_EQ(NewFileDirOpen(Text("C:\\OUT"), &dir), 0);
  EXPECT_EQ(Found(dir, "*.?LO"),
            (std::vector<std::string>{"00680038.FLO", "00680039.HLO"}));

  ASSERT_EQ(rename(d_.Host("OUT").c_str(), d_.Host("OUT.OLD").c_str()), 0);
  d_.Write("OUT/00680038.FLO", "new\r\n");
  EXPECT_EQ(Found(dir, "*.?LO"),
            (std::vector<std::string>{"00680038.FLO", "00680039.HLO"}));
  std::vector<std::string> hosts;
  ListSharedNames(dir, Text("*.?LO"), &hosts);
  ASSERT_EQ(hosts, (std::vector<std::string>{"00680038.FLO", "00680039.hlo"}));
  SharedName name = SharedNameOfHost(hosts[1]);
  EXPECT_EQ(name.dos, "00680039.HLO");
  TextFile f;
  FileId opened, named;
  ASSERT_EQ(TextOpenRegularIn(dir, name, &f, &opened), 0);
  Text line;
  ASSERT_EQ(TextReadLine(&f, &line), 0);
  EXPECT_EQ(line, "B");
  ASSERT_EQ(TextClose(&f), 0);
  ASSERT_EQ(NamedFileIdIn(dir, name, &named), 0);
  EXPECT_TRUE(SameFile(opened, named));
  ASSERT_EQ(EraseSharedFile(&dir, name, named), 0);
  EXPECT_EQ(d_.List("OUT.OLD"), std::vector<std::string>{"00680038.FLO"});
  EXPECT_EQ(d_.Read("OUT/00680038.FLO"), "new\r\n");

  // A read-only flow file is read but stays.
  ASSERT_TRUE(SharedNameOf(dir, Text("00680038.FLO"), &name));
  ASSERT_EQ(chmod(d_.Host("OUT.OLD/00680038.FLO").c_str(), 0444), 0);
  ASSERT_EQ(NamedFileIdIn(dir, name, &named), 0);
  EXPECT_EQ(EraseSharedFile(&dir, name, named), kAccessDenied);
  EXPECT_TRUE(d_.Exists("OUT.OLD/00680038.FLO"));
  NewFileDirClose(&dir);
}

// A point directory held through its parent and then made a link to a
// directory elsewhere: a busy flag is made in the directory held, with
// unnamed files and without, and nothing comes to the link's target.
TEST_F(SharedDirTest, AFlagInADirectoryHeldThroughItsParentStaysThere) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "named temporary files");
    ResetPlatformForTesting();
    RunTempFileModes().unnamed_usable = unnamed;
    d_.MakeDir("OUT/00680038.PNT");
    d_.MakeDir("ELSEWHERE");
    NewFileDir out, point;
    ASSERT_EQ(NewFileDirOpen(Text("C:\\OUT"), &out), 0);
    bool link = true;
    ASSERT_EQ(NewFileDirOpenBelow(out, "00680038.PNT", Text("C:\\OUT\\00680038.PNT"),
                                  &point, &link),
              0);
    EXPECT_FALSE(link);
    ASSERT_EQ(rename(d_.Host("OUT/00680038.PNT").c_str(), d_.Host("OUT/OLD").c_str()), 0);
    ASSERT_EQ(symlink(d_.Host("ELSEWHERE").c_str(), d_.Host("OUT/00680038.PNT").c_str()),
              0);
    struct stat before, after;
    ASSERT_EQ(stat(d_.Host("ELSEWHERE").c_str(), &before), 0);
    ASSERT_EQ(MakeOwned(&point, "0000000B.BSY"), 0);
    EXPECT_EQ(d_.List("OUT/OLD"), std::vector<std::string>{"0000000B.BSY"});
    // Not even a temporary file was made there and removed again.
    ASSERT_EQ(stat(d_.Host("ELSEWHERE").c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(d_.List("ELSEWHERE").empty());
    ASSERT_EQ(EraseOwnedFile(&point, Text("0000000B.BSY")), 0);
    EXPECT_TRUE(d_.List("OUT/OLD").empty());

    // Opened again, the link is refused and told.
    NewFileDir again;
    EXPECT_EQ(NewFileDirOpenBelow(out, "00680038.PNT", Text("C:\\OUT\\00680038.PNT"),
                                  &again, &link),
              kAccessDenied);
    EXPECT_TRUE(link);
    NewFileDirClose(&point);
    NewFileDirClose(&out);
    ASSERT_EQ(
        std::system(
            ("rm -rf '" + d_.Host("OUT") + "' '" + d_.Host("ELSEWHERE") + "'").c_str()),
        0);
  }
}

}  // namespace
