// The end-to-end support library itself: what a child run sees and what
// comes back, tried with a shell as the child, and the pure helpers.
#include "support/e2e.h"

#include <algorithm>

#include "gtest/gtest-spi.h"
#include "gtest/gtest.h"

namespace {

RunResult Shell(const TempDrive& d, const std::string& script, RunOptions opt = {}) {
  opt.binary = "/bin/sh";
  return RunDovrake(d, {"-c", script}, opt);
}

// The environment as the child sees it, one variable a line, sorted, without
// the sanitizer options that a sanitizer build of the tests passes on.
std::string ChildEnv(const TempDrive& d, RunOptions opt) {
  opt.binary = "/usr/bin/env";
  std::string out = RunDovrake(d, {}, opt).out;
  std::vector<std::string> vars;
  for (std::size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos;
       at = nl + 1) {
    std::string v = out.substr(at, nl + 1 - at);
    if (v.find("SAN_OPTIONS=") == std::string::npos)
      vars.push_back(v);
  }
  std::sort(vars.begin(), vars.end());
  std::string all;
  for (const std::string& v : vars)
    all += v;
  return all;
}

TEST(E2eRun, ChildSeesOnlyTheDriveItsPathAndTheGivenEnvironment) {
  TempDrive d;
  d.MakeDir("UTIL");
  RunOptions opt;
  opt.path_dirs = {"UTIL", "/nowhere"};
  opt.env = {{"DOVRAKE_NAME_CASE", "lower"}};
  EXPECT_EQ(ChildEnv(d, opt), "DOVRAKE_DRIVE_C=" + d.root() +
                                  "\nDOVRAKE_NAME_CASE=lower\nPATH=" + d.root() +
                                  "/UTIL:/nowhere\n");
  // Without path_dirs PATH is not set; env replaces a variable set above.
  opt.path_dirs.clear();
  opt.env = {{"DOVRAKE_DRIVE_C", "/x"}};
  EXPECT_EQ(ChildEnv(d, opt), "DOVRAKE_DRIVE_C=/x\n");
}

TEST(E2eRun, RunsInTheGivenDirectoryOfTheDrive) {
  TempDrive d;
  d.MakeDir("MAIL");
  RunOptions opt;
  opt.cwd = "MAIL";
  EXPECT_EQ(Shell(d, "pwd", opt).out, d.Host("MAIL") + "\n");
}

TEST(E2eRun, PipesStandardInputAndReportsExitCodeAndSignal) {
  TempDrive d;
  RunOptions opt;
  opt.stdin_bytes = std::string(200000, 'x') + "\r\n\x1a";
  EXPECT_EQ(Shell(d, "/usr/bin/wc -c", opt).out, "200003\n");
  EXPECT_EQ(Shell(d, "/bin/cat").out, "");     // empty input ends at once
  opt.stdin_bytes = std::string(500000, 'y');  // the child reads none of it
  EXPECT_EQ(Shell(d, "exit 7", opt).exit_code, 7);
  RunResult r = Shell(d, "kill -INT $$");
  EXPECT_EQ(r.exit_code, -1);
  EXPECT_EQ(r.term_signal, 2);
}

TEST(E2eRun, ASanitizerReportOnStandardErrorFailsTheTest) {
  TempDrive d;
  EXPECT_NONFATAL_FAILURE(Shell(d, "echo '==9==ERROR: AddressSanitizer: heap-use' >&2"),
                          "sanitizer report");
  EXPECT_NONFATAL_FAILURE(Shell(d, "echo 'a.cc:1:2: runtime error: shift' >&2"),
                          "sanitizer report");
  EXPECT_EQ(Shell(d, "echo other >&2").err, "other\n");  // copied, not a failure
}

TEST(E2eDrive, WritesReadsAndListsUnderTheRoot) {
  TempDrive d;
  d.Write("A\\B/c.txt", "1\r\n");
  d.MakeDir("A/D");
  EXPECT_EQ(d.Read("A/B/c.txt"), "1\r\n");
  EXPECT_TRUE(d.Exists("A\\B\\c.txt"));
  EXPECT_FALSE(d.Exists("A/B/C.TXT"));  // host names keep their case
  EXPECT_EQ(d.List("A"), (std::vector<std::string>{"B", "D"}));
  EXPECT_EQ(d.Host(""), d.root());
  EXPECT_EQ(d.Host("\\A"), d.root() + "/A");
}

TEST(E2eDrive, RemovesEverythingEvenReadOnlyDirectories) {
  std::string root;
  {
    TempDrive d;
    root = d.root();
    d.Write("RO/F", "x");
    Shell(d, "/bin/chmod 444 RO/F; /bin/chmod 555 RO");
  }
  TempDrive probe;  // any drive: only the host test matters
  EXPECT_EQ(Shell(probe, "test -e '" + root + "' && echo left || echo gone").out,
            "gone\n");
}

TEST(E2eText, MaskElapsedAndAfterBanner) {
  EXPECT_EQ(MaskElapsed("x\r\nElapsed Time... 1234 Second(s)\r\n"),
            "x\r\nElapsed Time... 0 Second(s)\r\n");
  EXPECT_EQ(MaskElapsed(FinishText(86399)), FinishText());
  EXPECT_EQ(AfterBanner(BannerText() + "rest"), "rest");
  EXPECT_EQ(AfterBanner("other"), "other");
  EXPECT_EQ(Crlf({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(E2eText, ParseStoredMsgReadsEveryFieldLowByteFirst) {
  std::string b(190, '\0');
  b.replace(0, 7, "ARCmail");
  b.replace(36, 5, "SysOp");
  b.replace(72, 72, std::string(72, 'S'));  // no NUL: the whole field
  b.replace(144, 19, "01 Jan 26  12:00:00");
  b[166] = '\x38';                   // dest node 56
  b[172] = '\xff', b[173] = '\xff';  // orig net -1
  b[174] = '\x68';                   // dest net 104
  b[186] = '\x93', b[187] = '\x05';  // attribute 0x0593
  b += "\x01"
       "FLAGS TFS";
  StoredMsg m;
  ASSERT_TRUE(ParseStoredMsg(b, &m));
  EXPECT_EQ(m.from, "ARCmail");
  EXPECT_EQ(m.to, "SysOp");
  EXPECT_EQ(m.subject, std::string(72, 'S'));
  EXPECT_EQ(m.date, "01 Jan 26  12:00:00");
  EXPECT_EQ(m.dest_node, 56);
  EXPECT_EQ(m.orig_net, -1);
  EXPECT_EQ(m.dest_net, 104);
  EXPECT_EQ(m.attribute, 0x0593u);
  EXPECT_EQ(m.body,
            "\x01"
            "FLAGS TFS");
  EXPECT_EQ(m.raw, b);
  EXPECT_FALSE(ParseStoredMsg(b.substr(0, 189), &m));
}

}  // namespace
