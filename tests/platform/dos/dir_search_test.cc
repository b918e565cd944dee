// Directory search, existence, PathSearch, drives, paths and the current
// directory, on a real temporary drive.
#include "platform/dos/dir_search.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/block_file.h"
#include "platform/run/current_dir.h"
#include "platform/run/settings.h"
#include "support/platform_fixture.h"

namespace {

using Found = std::vector<std::pair<std::string, int>>;

Found Search(const std::string& pattern, uint8_t mask) {
  DirSearch s;
  DirSearchStart(Text(pattern), mask, &s);
  Found out;
  DirEntry e;
  while (DirSearchNext(&s, &e))
    out.emplace_back(std::string(e.Name.view()), e.Attr);
  return out;
}

std::vector<std::string> Names(const Found& f) {
  std::vector<std::string> n;
  for (const auto& e : f)
    n.push_back(e.first);
  return n;
}

// The contents of a DOS file, read through the layer; "" when it cannot open.
std::string ReadDos(const std::string& path) {
  BlockFile f;
  if (BlockOpen(Text(path), &f) != 0)
    return "<not opened>";
  int32_t size = 0;
  BlockSize(&f, &size);
  std::string s(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  BlockRead(&f, s.data(), s.size(), &got);
  BlockClose(&f);
  return s;
}

}  // namespace

using DirSearchTest = PlatformTest;

// Every component is found in any case; an exact name wins over a case
// variant, and among case variants the upper-cased one (first bytewise).
TEST_F(DirSearchTest, LookupIgnoresCase) {
  d_.Write("Mail/Sub/note.txt", "note");
  d_.Write("ab", "lower");
  d_.Write("AB", "upper");
  d_.Write("aB", "mixed");
  struct Case {
    const char* path;
    const char* contents;
  } cases[] = {
      {"C:\\MAIL\\SUB\\NOTE.TXT", "note"},
      {"c:/mail/sub/Note.Txt", "note"},
      {"\\mail\\SUB\\note.txt", "note"},
      {"ab", "lower"},
      {"AB", "upper"},
      {"aB", "mixed"},
      {"Ab", "upper"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadDos(c.path), c.contents) << c.path;
}

// A name that another program makes after the directory was listed is
// found all the same, in whatever case it was made.
TEST_F(DirSearchTest, LookupSeesNamesMadeLater) {
  d_.Write("NETMAIL/1.msg", "one");
  EXPECT_FALSE(FileExists(Text("C:\\NETMAIL\\2.MSG")));  // lists the directory
  d_.Write("NETMAIL/2.msg", "two");
  EXPECT_EQ(ReadDos("C:\\NETMAIL\\2.MSG"), "two");
  unlink(d_.Host("NETMAIL/2.msg").c_str());
  EXPECT_FALSE(FileExists(Text("C:\\NETMAIL\\2.MSG")));
}

// Matches come upper-cased and sorted; wildcards see only 8.3 names, a
// literal name any host name however long.
TEST_F(DirSearchTest, PatternsOrderAndEightDotThree) {
  for (const char* n : {"b.msg", "A.MSG", "10.MSG", "2.MSG", "longername.msg", "x.y.msg",
                        "12.MSGX", "Readme", "abcdefgh.msg", ".msg", "3.MSG.MSG"}) {
    d_.Write(std::string("D/") + n, "x");
  }
  EXPECT_EQ(
      Names(Search("C:\\D\\*.MSG", 0)),
      (std::vector<std::string>{"10.MSG", "2.MSG", "A.MSG", "ABCDEFGH.MSG", "B.MSG"}));
  EXPECT_EQ(Names(Search("C:\\D\\*", 0)), (std::vector<std::string>{"README"}));
  EXPECT_EQ(Names(Search("C:\\D\\LONGERNAME.MSG", 0)),
            (std::vector<std::string>{"LONGERNAME.MSG"}));
  EXPECT_TRUE(FileExists(Text("C:\\D\\x.Y.MSG")));
  EXPECT_TRUE(Search("C:\\D\\*.MS", 63).empty());
}

// Mask 0 yields ordinary files (read-only ones too); mask 63 adds
// directories, hidden entries, FIFOs, and the devices CON and NUL.
TEST_F(DirSearchTest, MaskZeroAndSixtyThree) {
  d_.Write("D/FILE.TXT", "x");
  d_.Write("D/RO.TXT", "x");
  chmod(d_.Host("D/RO.TXT").c_str(), 0444);
  d_.MakeDir("D/SUB");
  d_.Write("D/.hidden", "x");
  ASSERT_EQ(mkfifo(d_.Host("D/PIPE").c_str(), 0644), 0);
  ASSERT_EQ(symlink("FILE.TXT", d_.Host("D/LINK").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", d_.Host("D/DANGLING").c_str()), 0);

  EXPECT_EQ(Search("C:\\D\\*.*", 0),
            (Found{{"FILE.TXT", 0}, {"LINK", 0}, {"RO.TXT", kAttrReadOnly}}));
  EXPECT_EQ(Search("C:\\D\\*.*", 63), (Found{{"FILE.TXT", 0},
                                             {"LINK", 0},
                                             {"PIPE", kAttrSystem},
                                             {"RO.TXT", kAttrReadOnly},
                                             {"SUB", kAttrDirectory}}));
  EXPECT_EQ(Search("C:\\D\\.HIDDEN", 63), (Found{{".HIDDEN", kAttrHidden}}));
  EXPECT_TRUE(Search("C:\\D\\.hidden", 0).empty());
  EXPECT_TRUE(Search("C:\\D\\SUB", 0).empty());
  EXPECT_TRUE(Search("C:\\D\\DANGLING", 63).empty());

  // A search for the names alone finds the same entries, read-only bit aside.
  for (uint8_t mask : {uint8_t{0}, uint8_t{63}}) {
    DirSearch s;
    DirSearchStartNames(Text("C:\\D\\*.*"), mask, &s);
    Found names;
    DirEntry e;
    while (DirSearchNext(&s, &e))
      names.emplace_back(std::string(e.Name.view()), e.Attr & ~kAttrReadOnly);
    Found full = Search("C:\\D\\*.*", mask);
    for (auto& f : full)
      f.second &= ~kAttrReadOnly;
    EXPECT_EQ(names, full) << int(mask);
  }

  EXPECT_EQ(Search("C:\\D\\con", 63), (Found{{"CON", kAttrDevice}}));
  EXPECT_EQ(Search("NUL", 63), (Found{{"NUL", kAttrDevice}}));
  EXPECT_TRUE(Search("CON", 0).empty());
  EXPECT_TRUE(FileExists(Text("con")));
  EXPECT_FALSE(FileExists(Text("C:\\NOSUCH\\CON")));
}

// What names nothing: a trailing separator (a root too), a doubled one, a
// missing drive or directory.
TEST_F(DirSearchTest, PathsThatNameNothing) {
  d_.Write("D/F.TXT", "x");
  for (const char* p : {"C:\\D\\", "C:\\", "\\", "C:\\D\\\\F.TXT", "C:\\\\D\\F.TXT",
                        "Q:\\D\\F.TXT", "C:\\NOSUCH\\F.TXT", "C:\\D\\F.TXT\\X", ""}) {
    EXPECT_FALSE(FileExists(Text(p))) << p;
  }
  // Dot components work as on DOS, and ".." never leaves the drive.
  for (const char* p : {"C:\\D\\.\\F.TXT", "C:\\D\\..\\D\\F.TXT", "C:\\..\\..\\D\\F.TXT",
                        "..\\D\\F.TXT", "C:\\D\\.", "C:\\D\\.."}) {
    EXPECT_TRUE(FileExists(Text(p))) << p;
  }
}

// A DOS path is cut to 79 characters before it is used.
TEST_F(DirSearchTest, PathCutTo79Characters) {
  const std::string dir(70, 'D');
  d_.Write(dir + "/ABCDEF", "x");  // "C:\" + 70 + "\" + 5 = 79 names ABCDE
  d_.Write(dir + "/ABCDE", "x");
  std::string long_path = "C:\\" + dir + "\\ABCDEFGH";
  EXPECT_EQ(Search(long_path, 0), (Found{{"ABCDE", 0}}));
}

TEST_F(DirSearchTest, PathSearch) {
  d_.Write("UTIL/TOOL.CFG", "x");
  d_.MakeDir("DIRS/TOOL.CFG");
  d_.Write("HERE.CFG", "x");
  d_.Write("ROOTED.CFG", "x");
  d_.MakeDir("WORK");
  ASSERT_EQ(chdir(d_.Host("WORK").c_str()), 0);
  Text list("C:\\NOPE;C:\\DIRS;C:\\UTIL");
  EXPECT_EQ(PathSearch(Text("TOOL.CFG"), list), "C:\\UTIL\\TOOL.CFG");
  EXPECT_EQ(PathSearch(Text("..\\here.cfg"), list), "..\\here.cfg");
  EXPECT_EQ(PathSearch(Text("ROOTED.CFG"), Text("C:\\NOPE;C:\\")), "C:\\ROOTED.CFG");
  setenv("DOVRAKE_DRIVE_D", d_.Host("UTIL").c_str(), 1);
  ResetPlatformForTesting();
  EXPECT_EQ(PathSearch(Text("TOOL.CFG"), Text("D:")), "D:TOOL.CFG");
  EXPECT_EQ(PathSearch(Text("MISSING.CFG"), list), "");
}

// The current directory is the working directory on the drive whose root
// holds it, the longest root winning; other drives start at their root.
TEST_F(DirSearchTest, DrivesAndCurrentDirectory) {
  d_.Write("Fido/Mail/HERE.TXT", "x");
  d_.Write("Fido/TOP.TXT", "x");
  EXPECT_EQ(CurrentDir(), "C:\\");
  ASSERT_EQ(chdir(d_.Host("Fido/Mail").c_str()), 0);
  EXPECT_EQ(CurrentDir(), "C:\\Fido\\Mail");
  EXPECT_TRUE(FileExists(Text("here.txt")));
  EXPECT_TRUE(FileExists(Text("..\\TOP.TXT")));

  setenv("DOVRAKE_DRIVE_D", d_.Host("Fido").c_str(), 1);
  ResetPlatformForTesting();
  EXPECT_EQ(CurrentDir(), "D:\\Mail");
  EXPECT_TRUE(FileExists(Text("C:FIDO\\TOP.TXT")));  // C: from its root
  EXPECT_TRUE(FileExists(Text("D:HERE.TXT")));       // D: from its current directory
  EXPECT_TRUE(FileExists(Text("\\MAIL\\HERE.TXT")));
}

// Outside every drive the current directory ends the run with error 3.
TEST_F(DirSearchTest, WorkingDirectoryOnNoDrive) {
  d_.MakeDir("drive");
  d_.MakeDir("outside");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    setenv("DOVRAKE_DRIVE_C", d_.Host("drive").c_str(), 1);
    if (chdir(d_.Host("outside").c_str()) != 0)
      _exit(99);
    ResetPlatformForTesting();
    CurrentDir();
    _exit(98);
  }
  close(out[1]);
  std::string got;
  char buf[512];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0)
    got.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_NE(got.find(d_.Host("outside")), std::string::npos) << got;
  EXPECT_NE(got.find("\r\nRuntime error 003 at "), std::string::npos) << got;
}

// PATH as DOS shows it: each directory on its drive, the others left out.
TEST_F(DirSearchTest, PathInDosForm) {
  setenv("DOVRAKE_DRIVE_D", d_.Host("Fido").c_str(), 1);
  ResetPlatformForTesting();
  std::string saved = getenv("PATH") ? getenv("PATH") : "";
  std::string path = d_.Host("Util") + ":/usr/bin:" + d_.Host("Fido") + ":" +
                     d_.Host("Fido/Bin/") + "::" + d_.root();
  setenv("DOVRAKE_DRIVE_C", d_.Host("").c_str(), 1);
  ResetPlatformForTesting();
  setenv("PATH", path.c_str(), 1);
  // /usr/bin lies on no drive now that C: is the temporary directory.
  Text got = GetEnvVar(Text("PATH"));
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(got, "C:\\Util;D:\\;D:\\Bin;C:\\");
  setenv("DOVRAKE_TEST_VALUE", std::string(300, 'v').c_str(), 1);
  EXPECT_EQ(GetEnvVar(Text("DOVRAKE_TEST_VALUE")), std::string(255, 'v'));
  unsetenv("DOVRAKE_TEST_VALUE");
  EXPECT_EQ(GetEnvVar(Text("DOVRAKE_TEST_VALUE")), "");
}

// A search walks on in name order while the directory changes under it, by
// this program or another: erased names are not delivered, names made
// behind the last one delivered are.
TEST_F(DirSearchTest, SearchGoesOnWhileTheDirectoryChanges) {
  for (const char* n : {"1.MSG", "2.msg", "3.MSG"})
    d_.Write(std::string("D/") + n, "x");
  DirSearch s;
  DirSearchStart(Text("C:\\D\\*.MSG"), 0, &s);
  DirEntry e;
  ASSERT_TRUE(DirSearchNext(&s, &e));
  EXPECT_EQ(e.Name, "1.MSG");
  EXPECT_EQ(EraseFile(Text("C:\\D\\1.MSG")), 0);
  unlink(d_.Host("D/2.msg").c_str());
  d_.Write("D/4.msg", "x");
  std::vector<std::string> rest;
  while (DirSearchNext(&s, &e))
    rest.emplace_back(e.Name.view());
  EXPECT_EQ(rest, (std::vector<std::string>{"3.MSG", "4.MSG"}));
}

// A large directory in the order DOS gives: upper-cased names byte by byte,
// case variants by their host spelling, names alike in their first eight
// bytes told apart by the rest, a name that is the start of another before
// it; names this program makes and erases meanwhile keep their places.
TEST_F(DirSearchTest, LargeDirectoryInByteOrderOfUpperCasedNames) {
  std::vector<std::string> hosts;
  for (int i = 0; i < 300; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "%08X.%cLO", static_cast<unsigned>((i * 7919) % 301),
                  "CFHDcfhd"[i % 8]);
    hosts.push_back(n);
  }
  for (const char* n : {"abcdefgh.msg", "ABCDEFGH.MSG", "AbcdefgH.msg", "ABCDEFG.MSG",
                        "ABCDEFGH.MS", "abcdefgh.m", "A.MSG", "a.ms", "_.MSG", "~1.MSG",
                        "Z.MSG", "zz.msg", "0.MSG", "00.MSG"}) {
    hosts.push_back(n);
  }
  // Written in an order of their own (the host lists them in another).
  for (std::size_t i = 0; i < hosts.size(); ++i)
    d_.Write("D/" + hosts[(i * 37) % hosts.size()], "x");
  auto order = [](const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const std::string& h : names) {
      std::string u = h;
      for (char& c : u)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      keyed.emplace_back(u, h);
    }
    std::sort(keyed.begin(), keyed.end());
    return keyed;
  };
  auto walk = [](const std::string& pattern) {
    std::vector<std::pair<std::string, std::string>> got;
    DirSearch s;
    DirSearchStart(Text(pattern), 0, &s);
    DirEntry e;
    while (DirSearchNext(&s, &e))
      got.emplace_back(std::string(e.Name.view()), std::string(DirSearchHostName(s)));
    return got;
  };
  EXPECT_EQ(walk("C:\\D\\*.*"), order(hosts));
  // Made and erased by this program while the listing is kept.
  BlockFile f;
  ASSERT_EQ(BlockCreate(Text("C:\\D\\ABCDEFGG.MSG"), &f), 0);
  BlockClose(&f);
  ASSERT_EQ(EraseFile(Text("C:\\D\\A.MSG")), 0);
  hosts.push_back("ABCDEFGG.MSG");
  std::erase(hosts, std::string("A.MSG"));
  EXPECT_EQ(walk("C:\\D\\*.*"), order(hosts));
  std::vector<std::pair<std::string, std::string>> msgs;
  for (const auto& k : order(hosts)) {
    if (k.first.size() > 4 && k.first.compare(k.first.size() - 4, 4, ".MSG") == 0)
      msgs.push_back(k);
  }
  EXPECT_EQ(walk("C:\\D\\*.MSG"), msgs);
  // Written by another program meanwhile: found by the next search.
  d_.Write("D/abcdefgg.MSG", "x");
  hosts.push_back("abcdefgg.MSG");
  EXPECT_EQ(walk("C:\\D\\*.*"), order(hosts));
}
