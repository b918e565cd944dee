// The run log named by LOG_FILE: the lines of each run appended with time
// and process id, the standard-error details beside them, a host path that
// keeps its case, and a log that cannot be written, which never stops a run.
#include "platform/run/run_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

const std::regex kEntry(R"(([+!=]) \d\d [A-Z][a-z][a-z] \d\d:\d\d:\d\d \[(\d+)\] (.*))");

TEST(RunLog, EntryFormat) {
  const char* tz = getenv("TZ");
  const std::string saved = tz != nullptr ? tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(RunLogEntry('+', 86400 * 45 + 3600 * 13 + 62, 4711, "Creating x"),
            "+ 15 Feb 13:01:02 [4711] Creating x");
  // Control bytes, and only they, are escaped; a backslash stays as it is.
  EXPECT_EQ(RunLogEntry('!', 0, 1, std::string("C:\\A\x1b]0;x\x07\tb\x7f\x00\n\xe9", 16)),
            "! 01 Jan 00:00:00 [1] C:\\A\\x1b]0;x\\x07\\x09b\\x7f\\x00\\x0a\xe9");
  if (tz != nullptr)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The log keeps what each run did, not where it went: its messages, its
// duplicates, its cuts, its warnings, and one summary line at its end; the
// banner, "Reading", "Searching" and "Elapsed Time" stay on the console. An
// idle run writes its summary alone.
TEST(RunLog, EachRunLogsWhatItDidAndEndsWithItsSummary) {
  TempDrive plain;
  MakeNode(plain);
  TempDrive logged;
  MakeNode(logged, Crlf({"LOG_FILE C:\\LOG\\DOVRAKE.LOG"}));
  logged.MakeDir("LOG");
  for (const TempDrive* d : {&plain, &logged}) {
    d->Write("OUT/00680038.CLO", Crlf({"#C:\\OUT\\00680038.SU0"}));
    d->Write("OUT/00680039.MO1", "sent");
  }

  const RunResult p = RunDovrake(plain, {});
  const RunResult first = RunDovrake(logged, {});
  EXPECT_EQ(MaskElapsed(first.out), MaskElapsed(p.out));
  EXPECT_EQ(first.err, "");
  const RunResult second = RunDovrake(logged, {"CLEANUP"});
  const RunResult idle = RunDovrake(logged, {});
  logged.Write("OUT/00680038.CLO", Crlf({"#C:\\OUT\\00680038.SU0"}));
  const RunResult again = RunDovrake(logged, {});

  const std::string summary = "Summary: messages made ";
  const std::vector<std::pair<std::string, std::string>> want = {
      {"+", "Creating CRASH MSG attach file 1.MSG for (104/56)"},
      {"=", summary + "1, duplicates 0, flow files converted 1, passed over 0, "
                      "bundles cut 0, elapsed 0 s"},
      {"+", "Truncating C:\\OUT\\00680039.MO1"},
      {"=", summary + "0, duplicates 0, flow files converted 0, passed over 0, "
                      "bundles cut 1, elapsed 0 s"},
      {"=", summary + "0, duplicates 0, flow files converted 0, passed over 0, "
                      "bundles cut 0, elapsed 0 s"},
      {"+", "NetMail message already exists for (104/56)"},
      {"+", "with C:\\OUT\\00680038.SU0 in the subject line."},
      {"=", summary + "0, duplicates 1, flow files converted 1, passed over 0, "
                      "bundles cut 0, elapsed 0 s"},
  };
  const std::vector<std::string> log = Lines(logged.Read("LOG/DOVRAKE.LOG"));
  ASSERT_EQ(log.size(), want.size()) << logged.Read("LOG/DOVRAKE.LOG");
  const std::string pids[] = {std::to_string(first.pid), std::to_string(second.pid),
                              std::to_string(idle.pid), std::to_string(again.pid)};
  const int run_of[] = {0, 0, 1, 1, 2, 3, 3, 3};
  for (std::size_t i = 0; i < log.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log[i], m, kEntry)) << log[i];
    EXPECT_EQ(m[1], want[i].first) << log[i];
    // A run that crosses a second boundary takes 1 s.
    EXPECT_EQ(
        std::regex_replace(std::string(m[3]), std::regex("elapsed 1 s$"), "elapsed 0 s"),
        want[i].second);
    EXPECT_EQ(m[2], pids[run_of[i]]) << log[i];
  }
}

TEST(RunLog, StopsAndStandardErrorDetailsAreLoggedAHostPathKeepsItsCase) {
  TempDrive d;
  const std::string host_log = d.Host("var/Fido.log");
  d.MakeDir("var");
  d.MakeDir("OUT");
  d.Write("DOVRAKE.CFG", Crlf({"LOG_FILE " + host_log + " remark", "NETMAIL C:\\NOPE"}));
  const RunResult r = RunDovrake(d, {});
  ASSERT_TRUE(d.Exists("var/Fido.log"));
  const std::string log = d.Read("var/Fido.log");
  EXPECT_NE(log.find("] *** WARNING:  NetMail directory does not exist.\n"),
            std::string::npos)
      << log;
  const std::size_t detail = log.find("] NetMail directory C:\\NOPE: looked for ");
  ASSERT_NE(detail, std::string::npos) << log;
  EXPECT_EQ(log[log.rfind('\n', detail) + 1], '!');
  EXPECT_NE(r.err.find("dovrake: NetMail directory C:\\NOPE: looked for "),
            std::string::npos);
}

// A run that stops, or meets a run-time error, ends its log with its summary
// line too, after the lines that tell why.
TEST(RunLog, AStoppedRunEndsWithItsSummaryToo) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a stop", "! the run stopped: a file not found"},
      {"a run-time error", "+ Runtime error 100 at "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    TempDrive d;
    MakeNode(d, Crlf({"LOG_FILE C:\\DOVRAKE.LOG"}));
    d.Write("X.ZIP", "zip");
    if (c.first == "a run-time error")
      d.Write("NETMAIL/1.MSG", "short");
    RunDovrake(d, {"SEND", "2:280/2", c.first == "a stop" ? "NONE.ZIP" : "X.ZIP"});
    const std::vector<std::string> log = Lines(d.Read("DOVRAKE.LOG"));
    ASSERT_GE(log.size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log.back(), m, kEntry)) << log.back();
    EXPECT_EQ(m[1], "=");
    EXPECT_EQ(
        std::regex_replace(std::string(m[3]), std::regex("elapsed 1 s$"), "elapsed 0 s"),
        "Summary: messages made 0, duplicates 0, flow files converted 0, passed over 0, "
        "bundles cut 0, elapsed 0 s");
    bool told = false;
    for (const std::string& line : log) {
      ASSERT_TRUE(std::regex_match(line, m, kEntry)) << line;
      told =
          told || (std::string(m[1]) + " " + std::string(m[3])).rfind(c.second, 0) == 0;
    }
    EXPECT_TRUE(told) << d.Read("DOVRAKE.LOG");
  }
}

// The run goes on without its log, with one warning on standard error.
TEST(RunLog, ALogThatCannotBeWrittenGivesOneWarningAndTheRunCompletes) {
  const char* values[] = {"C:\\NODIR\\DOVRAKE.LOG", "C:\\OUT", "/dev/full"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    TempDrive plain;
    MakeNode(plain);
    TempDrive d;
    MakeNode(d, Crlf({std::string("LOG_FILE ") + value}));
    for (const TempDrive* t : {&plain, &d})
      t->Write("OUT/00680038.CLO", Crlf({"C:\\OUT\\A.ZIP"}));
    const RunResult p = RunDovrake(plain, {});
    RunOptions strict;
    strict.env = {{"DOVRAKE_EXIT_STATUS", "strict"}};
    const RunResult r = RunDovrake(d, {}, strict);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(MaskElapsed(r.out), MaskElapsed(p.out));
    EXPECT_TRUE(d.Exists("NETMAIL/1.MSG"));
    const std::vector<std::string> err = Lines(r.err);
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_EQ(err[0].rfind("dovrake: log file ", 0), 0u) << err[0];
    EXPECT_NE(err[0].find("the run goes on without its log"), std::string::npos);
  }
}

// A log name that another user could have planted or changed: the run never
// writes through it, never waits on it, completes, and warns once.
TEST(RunLog, ALogNameThatIsNoPlainWritableFileIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const TempDrive&)> setup;
    const char* reason;
  };
  const Case cases[] = {
      {"a link to another file",
       [](const TempDrive& d) {
         d.Write("VICTIM", "keep");
         ASSERT_EQ(symlink(d.Host("VICTIM").c_str(), d.Host("LOG/RUN.LOG").c_str()), 0);
       },
       "a symbolic link"},
      {"a dangling link",
       [](const TempDrive& d) {
         ASSERT_EQ(symlink(d.Host("MADE").c_str(), d.Host("LOG/RUN.LOG").c_str()), 0);
       },
       "a symbolic link"},
      {"a FIFO that no one reads",
       [](const TempDrive& d) {
         ASSERT_EQ(mkfifo(d.Host("LOG/RUN.LOG").c_str(), 0666), 0);
       },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d, Crlf({"LOG_FILE C:\\LOG\\RUN.LOG"}));
    d.MakeDir("LOG");
    d.Write("OUT/00680038.CLO", Crlf({"C:\\OUT\\A.ZIP"}));
    c.setup(d);
    const RunResult r = RunDovrake(d, {});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(d.Exists("NETMAIL/1.MSG"));
    EXPECT_EQ(r.err, "dovrake: log file " + d.Host("LOG/RUN.LOG") + ": " + c.reason +
                         "; the run goes on without its log\n");
    if (d.Exists("VICTIM")) {
      EXPECT_EQ(d.Read("VICTIM"), "keep");
    }
    EXPECT_FALSE(d.Exists("MADE"));
    struct stat st;
    ASSERT_EQ(lstat(d.Host("LOG/RUN.LOG").c_str(), &st), 0);
    if (S_ISREG(st.st_mode)) {
      EXPECT_EQ(d.Read("LOG/RUN.LOG"), "keep");
    }
  }
}

// Root could append to a 0444 log; the run keeps to its owner's bits.
TEST(RunLog, AReadOnlyLogIsRefusedEvenAsRoot) {
  if (geteuid() != 0)
    GTEST_SKIP() << "the tests do not run as root";
  TempDrive d;
  MakeNode(d, Crlf({"LOG_FILE C:\\RUN.LOG"}));
  d.Write("RUN.LOG", "keep");
  ASSERT_EQ(chmod(d.Host("RUN.LOG").c_str(), 0444), 0);
  const RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "dovrake: log file " + d.Host("RUN.LOG") +
                       ": read-only (the owner has no write permission); the run goes "
                       "on without its log\n");
  EXPECT_EQ(d.Read("RUN.LOG"), "keep");
}

// A FIFO that a reader holds open is no log either: nothing is written to it.
TEST(RunLog, AFifoWithAReaderGetsNothing) {
  TempDrive d;
  MakeNode(d, Crlf({"LOG_FILE C:\\LOG\\RUN.LOG"}));
  d.MakeDir("LOG");
  ASSERT_EQ(mkfifo(d.Host("LOG/RUN.LOG").c_str(), 0666), 0);
  const int reader = open(d.Host("LOG/RUN.LOG").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const RunResult r = RunDovrake(d, {});
  char buf[64];
  const ssize_t n = read(reader, buf, sizeof buf);
  close(reader);
  EXPECT_LE(n, 0);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find(": not a regular file; the run goes on without its log"),
            std::string::npos)
      << r.err;
}

// A flow line's control bytes reach the log escaped (the warning that keeps
// a line quotes its start); the log holds no control byte but its line ends.
TEST(RunLog, AFlowLineReachesTheLogEscaped) {
  TempDrive d;
  MakeNode(d, Crlf({"LOG_FILE C:\\RUN.LOG"}));
  const std::string line = "C:\\FILES\\\x1b]0;owned\x07\x1b[2J" + std::string(80, 'X');
  d.Write("OUT/00680038.FLO", Crlf({line}));
  const RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_NE(r.out.find("\x1b]0;owned"), std::string::npos) << "the console is as it was";
  const std::string log = d.Read("RUN.LOG");
  EXPECT_NE(log.find("C:\\FILES\\\\x1b]0;owned\\x07\\x1b[2JXXX"), std::string::npos)
      << log;
  for (const char c : log) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u == '\n' || (u >= 0x20 && u != 0x7F)) << static_cast<int>(u);
  }
}

}  // namespace
