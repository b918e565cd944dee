// One attached file under its two spellings, as the duplicate check, CLEANUP
// and dovrake-status compare subjects: the DOS form of a host path, and
// whether the file a subject names exists.
#include "platform/run/subject_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/platform_fixture.h"

namespace {

class SubjectFileTest : public PlatformTest {};

TEST_F(SubjectFileTest, TwoSpellingsOfOneFile) {
  d_.Write("files/a.zip", "a");
  d_.Write("files/nodelist.z52", "meant");
  d_.Write("files/nodelist/nodelist.txt", "list");
  d_.Write("out/nodelist.z52", "another file");
  ASSERT_EQ(symlink(d_.Host("files/nodelist").c_str(), d_.Host("out/nl").c_str()), 0);
  const std::string a = d_.Host("files/a.zip");
  const std::string up_a_link = d_.Host("out/nl/../nodelist.z52");
  struct Case {
    std::string one, other;
    bool same;
  } cases[] = {
      {"C:\\FILES\\A.ZIP", a, true},
      {a, "C:\\FILES\\A.ZIP", true},
      {"c:\\files\\a.zip", a, true},  // blind to case, as the DOS side
      {"C:\\FILES\\A.ZIP", d_.Host("files/../files/./a.zip"), true},
      {"C:\\FILES\\A.ZIP", d_.Host("files/b.zip"), false},
      {"C:\\FILES\\A.ZIP", "/elsewhere/files/a.zip", false},
      {"FILES\\A.ZIP", a, false},  // a relative DOS path is another text
      {"/off/the/drive.zip", "/off/the/drive.zip", true},
      // ".." after a link leads where the kernel goes, not where the text
      // seems to: out/nl is files/nodelist, so this is files/nodelist.z52.
      {"C:\\FILES\\NODELIST.Z52", up_a_link, true},
      {"C:\\OUT\\NODELIST.Z52", up_a_link, false},
      {up_a_link, "C:\\OUT\\NODELIST.Z52", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.one + " / " + c.other);
    EXPECT_EQ(SameAttachedFile(c.one, c.other), c.same);
  }
  EXPECT_EQ(SubjectDosForm(a).view(), "C:\\FILES\\A.ZIP");
  EXPECT_EQ(SubjectDosForm("C:\\files\\a.zip").view(), "C:\\files\\a.zip");
}

TEST_F(SubjectFileTest, AttachedFileExistsInEitherForm) {
  d_.Write("files/a.zip", "a");
  d_.MakeDir("files/dir.zip");
  EXPECT_TRUE(AttachedFileExists(Text("C:\\FILES\\A.ZIP")));
  EXPECT_TRUE(AttachedFileExists(Text(d_.Host("files/a.zip"))));
  EXPECT_FALSE(AttachedFileExists(Text(d_.Host("files/b.zip"))));
  EXPECT_FALSE(AttachedFileExists(Text("C:\\FILES\\B.ZIP")));
  // A host path that names no regular file is tried as a DOS path, which
  // starts at the drive's root: /FILES/A.ZIP is C:\FILES\A.ZIP.
  EXPECT_TRUE(AttachedFileExists(Text("/FILES/A.ZIP")));
}

}  // namespace
