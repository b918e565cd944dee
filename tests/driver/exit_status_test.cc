// What a scheduler sees of a run: the exit status of every stop with and
// without DOVRAKE_EXIT_STATUS=strict, the line on standard error that names
// the host path or the host's reason, the Unix spellings of the help request
// and --version. Standard output is the same in both modes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

// Built by a lambda called on the spot, so that the options can be const. A test that needs more
// than the strict mode takes a copy and adds to it.
const RunOptions kStrict = [] {
  RunOptions o;
  o.env = {{"DOVRAKE_EXIT_STATUS", "strict"}};
  return o;
}();

// A stored message whose header holds nothing: no duplicate of anything.
const std::string kEmptyMsg(190, '\0');

// One way for a run to end. The test runs it twice, plain and strict, and tells from the two
// statuses whether a stop is expected: they differ for a stop and are equal for a completed run or
// a run-time error.
struct StopCase {
  const char* what;
  // Called once for each of the two drives, so it must build the same state both times and start
  // from an empty drive.
  std::function<void(const TempDrive&)> setup;
  std::vector<std::string> args;
  int strict_status;
  int plain_status;
  // On standard error of the run, with ROOT standing for the drive's host
  // root; empty: nothing is asked of standard error.
  std::string err;
  // The kind that "the run stopped: " names; empty for a run that did not stop.
  std::string kind = "";
};

// A file whose DOS path, C:\ and this, is 77 characters long.
constexpr const char* kLongFile =
    "FILES\\A_RATHER_LONG_DIRECTORY_NAME\\AND_A_FILE_NAME_TOO_LONG_FOR_ANY_SUBJECT.ZIP";

// The usual setup: a complete node with a file to send. Rows that need more call it first and then
// add their own fault, so that nothing else can stop the run earlier.
void Node(const TempDrive& d) {
  MakeNode(d);
  d.Write("X.ZIP", "zip");
}

std::string WithRoot(std::string s, const std::string& root) {
  for (std::size_t i = s.find("ROOT"); i != std::string::npos; i = s.find("ROOT", i))
    s.replace(i, 4, root);
  return s;
}

TEST(ExitStatus, EachStopHasItsStatusWhenStrictAndTheConsoleStaysTheSame) {
  // The strict status follows the kind of fault: 64 for parameters, 65 for an address, 66 for a
  // file that is missing or cannot be read, 72 for a missing directory, 73 for no free number and
  // 78 for the configuration. A text for standard error may be only the beginning of the line, as
  // in the OutBound row, since it is searched for and not compared.
  const std::vector<StopCase> cases = {
      {"no configuration file",
       [](const TempDrive&) {},
       {},
       66,
       0,
       "configuration file WK.CFG: looked for ROOT/WK.CFG: not found",
       "a file not found"},
      {"the named configuration file is missing",
       Node,
       {"MY.CFG"},
       66,
       0,
       "configuration file MY.CFG: looked for ROOT/MY.CFG: not found",
       "a file not found"},
      {"NetMail directory missing",
       [](const TempDrive& d) {
         d.MakeDir("OUT");
         // Three keywords are missing too, yet the status is 72 and not 78: the directory is
         // tested when its line is read, before the missing keywords are judged.
         d.Write("DOVRAKE.CFG", Crlf({"NETMAIL C:\\MAIL\\NET"}));
       },
       {},
       72,
       0,
       "NetMail directory C:\\MAIL\\NET: looked for ROOT/MAIL/NET: No such file or "
       "directory",
       "a directory that does not exist"},
      {"OutBound directory missing",
       [](const TempDrive& d) {
         // NETMAIL has to exist, or the run would stop at the first line and never reach OUTBOUND.
         d.MakeDir("NETMAIL");
         d.Write("DOVRAKE.CFG", Crlf({"NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"}));
       },
       {},
       72,
       0,
       "OutBound directory C:\\OUT: looked for ROOT/OUT: ",
       "a directory that does not exist"},
      {"missing keywords",
       [](const TempDrive& d) { d.Write("DOVRAKE.CFG", Crlf({"PRIMARY_ZONE 2"})); },
       {},
       78,
       0,
       "",
       "keywords missing from the configuration file"},
      {"an own address that is no address",
       [](const TempDrive& d) {
         // Makes the directories, so that the address is the only fault left in the file written
         // next.
         MakeNode(d);
         d.Write("DOVRAKE.CFG", Crlf({"PRIMARY_ZONE 2", "ADDRESS abc",
                                      "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"}));
       },
       {},
       78,
       0,
       "",
       "an invalid PRIMARY_ZONE, ADDRESS or MSG_READER value"},
      {"a NetMail directory on no drive",
       [](const TempDrive& d) {
         d.MakeDir("OUT");
         // /tmp has no drive letter, so this is a fault of the configuration with status 78, not a
         // directory that does not exist with status 72.
         d.Write("DOVRAKE.CFG", Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL /tmp",
                                      "OUTBOUND C:\\OUT"}));
       },
       {},
       78,
       0,
       "",
       "a directory of the configuration file on no drive"},
      {"a LOCK_WAIT that is no number of seconds",
       [](const TempDrive& d) { MakeNode(d, Crlf({"LOCK_WAIT soon"})); },
       {},
       78,
       0,
       "",
       "an invalid LOCK_WAIT value in the configuration file"},
      {"SEND without parameters", Node, {"SEND"}, 64, 0, "", "parameters missing"},
      {"an invalid address",
       Node,
       {"SEND", "2:234", "X.ZIP"},
       65,
       0,
       "",
       "an invalid address"},
      {"the file to send is missing",
       Node,
       {"SEND", "2:280/2", "C:\\NONE.ZIP"},
       66,
       0,
       "file to send C:\\NONE.ZIP: looked for ROOT/NONE.ZIP: No such file or directory",
       "a file not found"},
      {"BOMB with too few parameters",
       Node,
       {"BOMB", "HUBS"},
       64,
       0,
       "",
       "parameters missing"},
      {"no BOMB.LST",
       Node,
       {"BOMB", "HUBS", "X.ZIP"},
       66,
       0,
       "list BOMB.LST: looked for ROOT/BOMB.LST: not found",
       "a file not found"},
      {"BOMB.LST cannot be read",
       [](const TempDrive& d) {
         Node(d);
         // A directory under the list's name is found but cannot be read as a file. The status is
         // 66 as for a missing list, and only the kind and the reason tell the two apart.
         d.MakeDir("BOMB.LST");
       },
       {"BOMB", "HUBS", "X.ZIP"},
       66,
       0,
       "open BOMB.LST (ROOT/BOMB.LST): Is a directory",
       "a list that cannot be read"},
      {"the file to bomb is missing",
       [](const TempDrive& d) {
         Node(d);
         // The tag asked for is there with an address under it, so the run gets past the list and
         // stops at the file.
         d.Write("BOMB.LST", Crlf({"BOMB_TAG HUBS", "2:280/2"}));
       },
       {"BOMB", "HUBS", "C:\\NONE.ZIP"},
       66,
       0,
       "file to send C:\\NONE.ZIP: looked for ROOT/NONE.ZIP",
       "a file not found"},
      {"the path to send is too long for a subject",
       [](const TempDrive& d) {
         Node(d);
         // The file really exists, so that the length of its path and not its absence stops the
         // run.
         d.Write(kLongFile, "zip");
       },
       {"SEND", "2:280/2", "C:\\" + std::string(kLongFile)},
       64,
       0,
       "",
       "a path too long for a subject"},
      {"the file to send lies on no drive",
       Node,
       {"SEND", "2:280/2", "/etc/passwd"},
       66,
       0,
       "",
       "a file on no drive"},
      {"no free message number",
       [](const TempDrive& d) {
         Node(d);
         // Numbers 1 to 32766 are unused, yet none counts as free: a new message goes after the
         // highest number present, and gaps are not filled.
         d.Write("NETMAIL/32767.MSG", kEmptyMsg);
       },
       {"SEND", "2:280/2", "X.ZIP"},
       73,
       0,
       "",
       "no free message number"},
      {"a completed run", Node, {"SEND", "2:280/2", "X.ZIP"}, 0, 0, ""},
      {"a run-time error keeps its number",
       [](const TempDrive& d) {
         Node(d);
         // Five bytes are fewer than the run asks for when it reads a stored message, so SEND
         // fails on a message that is not its own.
         d.Write("NETMAIL/1.MSG", "short");
       },
       {"SEND", "2:280/2", "X.ZIP"},
       100,
       100,
       "read C:\\NETMAIL\\1.MSG (ROOT/NETMAIL/1.MSG): fewer bytes read than asked"},
      {"a read-only message that CLEANUP must open",
       [](const TempDrive& d) {
         Node(d);
         d.Write("NETMAIL/1.MSG", kEmptyMsg);
         // A fatal assertion in a lambda leaves only the lambda. If chmod fails, the failure is
         // recorded and the case still runs.
         ASSERT_EQ(chmod(d.Host("NETMAIL/1.MSG").c_str(), 0444), 0);
       },
       {"CLEANUP"},
       103,
       103,
       "open C:\\NETMAIL\\1.MSG (ROOT/NETMAIL/1.MSG): read-only (the owner has no "
       "write permission)"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Two drives, because a run changes what it works on: the completed SEND stores a message, and
    // a second run on the same drive would start from another state.
    TempDrive plain_drive;
    TempDrive strict_drive;
    c.setup(plain_drive);
    c.setup(strict_drive);
    const RunResult plain = RunDovrake(plain_drive, c.args);
    const RunResult strict = RunDovrake(strict_drive, c.args, kStrict);
    EXPECT_EQ(plain.exit_code, c.plain_status);
    EXPECT_EQ(strict.exit_code, c.strict_status);
    // The console shows DOS paths and not the host root, so the outputs of two different drives
    // can be equal. Only the elapsed time may differ and is masked on both sides.
    EXPECT_EQ(MaskElapsed(strict.out), MaskElapsed(plain.out));
    // Every stop says so on standard error, for cron's mail and the journal.
    const bool stop = c.strict_status != 0 && c.strict_status != c.plain_status;
    // Tested in both directions: a run that did not stop must not print the line.
    EXPECT_EQ(strict.err.find("dovrake: the run stopped: ") != std::string::npos, stop);
    if (stop) {
      EXPECT_NE(strict.err.find("dovrake: the run stopped: " + c.kind + ", exit status " +
                                std::to_string(c.strict_status) + "\n"),
                std::string::npos)
          << strict.err;
      // The plain run names the same kind but no exit status. The line feed right after the kind
      // makes sure of that.
      EXPECT_NE(plain.err.find("dovrake: the run stopped: " + c.kind + "\n"),
                std::string::npos)
          << plain.err;
    }
    if (!c.err.empty()) {
      // Each output is searched with the root of its own drive, since the host paths of the two
      // differ.
      const std::string want = "dovrake: " + WithRoot(c.err, strict_drive.root());
      EXPECT_NE(strict.err.find(want), std::string::npos) << strict.err;
      EXPECT_NE(plain.err.find(WithRoot(c.err, plain_drive.root())), std::string::npos)
          << plain.err;
    }
  }
}

// A run of any command that completes without a warning leaves standard
// error empty, so that cron mails nothing: WK.CFG found along PATH after no
// DOVRAKE.CFG included.
TEST(ExitStatus, ACompletedRunWritesNothingOnStandardError) {
  // The empty list is a run without parameters, the conversion. The files for all commands are
  // laid out each time, so a command must also stay silent about those it does not use.
  const std::vector<std::vector<std::string>> commands = {
      {},
      {"SEND", "2:280/2", "X.ZIP", "WITH", "NOTE.TXT"},
      {"GET", "2:280/2", "A.ZIP", "B.ZIP"},
      {"POLL", "2:280/3"},
      {"BOMB", "HUBS", "X.ZIP"},
      {"CLEANUP"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args.empty() ? "conversion" : args[0]);
    TempDrive d;
    Node(d);
    d.MakeDir("UTIL");
    // The configuration leaves the root and takes its second name, so the run has to look for
    // DOVRAKE.CFG in vain and then find WK.CFG through path_dirs. That search must not be reported
    // as a mistake.
    ASSERT_EQ(std::rename(d.Host("DOVRAKE.CFG").c_str(), d.Host("UTIL/WK.CFG").c_str()),
              0);
    d.Write("NOTE.TXT", Crlf({"Hello"}));
    d.Write("BOMB.LST", Crlf({"BOMB_TAG HUBS", "2:280/4 Joe Hub CRASH"}));
    // The name holds net and node as four hexadecimal digits each: 0118 is 280 and 0005 is 5, so
    // this flow file is for 280/5.
    d.Write("OUT/01180005.FLO", Crlf({"C:\\X.ZIP"}));
    d.Write("OUT/01180005.SU0", "sent");
    RunOptions opt = kStrict;
    opt.path_dirs = {"UTIL"};
    const RunResult r = RunDovrake(d, args, opt);
    EXPECT_EQ(r.exit_code, 0);
    // Shows that the command ran to its end, so the empty standard error is that of a completed
    // run.
    EXPECT_NE(r.out.find("Elapsed Time... "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// The drives are left empty, so every run stops for want of a configuration file. That stop gives
// 66 when strict and 0 otherwise, and the exit status alone tells which mode was on.
TEST(ExitStatus, OnlyTheWordStrictInAnyCaseSwitchesItOn) {
  for (const char* value : {"strict", "STRICT", "Strict"}) {
    TempDrive d;
    RunOptions o;
    o.env = {{"DOVRAKE_EXIT_STATUS", value}};
    EXPECT_EQ(RunDovrake(d, {}, o).exit_code, 66) << value;
  }
  // The whole value has to match, so "strictly" does not count, and a variable that is set but
  // empty leaves the mode off.
  for (const char* value : {"", "1", "strictly", "yes"}) {
    TempDrive d;
    RunOptions o;
    o.env = {{"DOVRAKE_EXIT_STATUS", value}};
    EXPECT_EQ(RunDovrake(d, {}, o).exit_code, 0) << value;
  }
}

// --help and -h add the host's settings after the help text of "?", which
// they leave as it is; /? gives that help text alone.
TEST(ExitStatus, UnixHelpSpellingsAloneGiveTheHelpTextAndVersionOneLine) {
  TempDrive d;  // no configuration: the help request looks for none
  const RunResult help = RunDovrake(d, {"?"});
  // Fatal, because the help text is the measure for the comparisons below. With an empty text the
  // test of the beginning would hold for any output.
  ASSERT_NE(help.out.find("Usage:  DOVRAKE <ConfigFile>"), std::string::npos);
  EXPECT_EQ(RunDovrake(d, {"/?"}).out, help.out);
  const RunResult unix_help = RunDovrake(d, {"--help"});
  EXPECT_EQ(unix_help.exit_code, 0);
  EXPECT_EQ(RunDovrake(d, {"-h"}).out, unix_help.out);
  // Must hold before the rest is cut off: substr throws when the output is shorter than the help
  // text.
  ASSERT_EQ(unix_help.out.compare(0, help.out.size(), help.out), 0);
  const std::string host = unix_help.out.substr(help.out.size());
  // rfind from position 0 can match only at the very beginning, so this asks that the host's part
  // starts with its heading.
  EXPECT_EQ(host.rfind("\r\nOn Linux:\r\n", 0), 0u) << host;
  for (const char* named : {"DOVRAKE_DRIVE_C=", "MSG_READER",
                            "DOVRAKE_EXIT_STATUS=strict", "LOG_FILE", "man dovrake"})
    EXPECT_NE(host.find(named), std::string::npos) << named;
  // Console lines, each within 79 columns and ended by CR LF.
  for (size_t start = 0, end; start < host.size(); start = end + 2) {
    end = host.find("\r\n", start);
    // Fatal, because the loop goes on at end + 2. With npos that sum wraps round to 1, and the
    // text would be read again from there.
    ASSERT_NE(end, std::string::npos) << host.substr(start);
    EXPECT_LE(end - start, 79u) << host.substr(start, end - start);
    // A line feed without its carriage return would hide inside a line found by searching for CR
    // LF.
    EXPECT_EQ(host.substr(start, end - start).find('\n'), std::string::npos);
  }
  for (const char* spelling : {"--help", "-h", "/?"}) {
    // Not alone, they are a configuration file's name as before.
    const RunResult named = RunDovrake(d, {spelling, "CLEANUP"});
    // With a second word the spelling is taken as the name of a configuration file. The drive has
    // none, so the run ends with the message for that.
    EXPECT_EQ(named.out,
              BannerText() + Crlf({"", "Could not find configuration file.", ""}))
        << spelling;
  }

  const RunResult v = RunDovrake(d, {"--version"});
  // One line for scripts: no banner, and ended by a line feed alone, unlike the console texts.
  EXPECT_EQ(v.out, "dovrake 1.50\n");
  EXPECT_EQ(v.exit_code, 0);
  EXPECT_EQ(RunDovrake(d, {"--version", "CLEANUP"}).out,
            BannerText() + Crlf({"", "Could not find configuration file.", ""}));
}

}  // namespace
