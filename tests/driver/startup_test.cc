// Start-up end to end: banner and help text, the search for the
// configuration file, and which command the first two parameters select.
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "support/e2e.h"

namespace {

// Runs the program on temporary drives and compares what it prints with text built from shared
// constants. The tests follow the start-up order: a help request first, then the search for a
// configuration file, then the choice of command. Two tables drive the last two tests, one row per
// run. The file named in the reading line shows which configuration was chosen, and the line after
// it shows which command began.
const std::string kHelp = Crlf({
    "Usage:  DOVRAKE <ConfigFile>",
    "Usage:  DOVRAKE <ConfigFile> GET     [Address] [FileName] {WITH Textfile.TXT}",
    "Usage:  DOVRAKE <ConfigFile> SEND    [Address] [FileName] {WITH Textfile.TXT}",
    "Usage:  DOVRAKE <ConfigFile> BOMB    [Label]   [FileName] {WITH Textfile.TXT}",
    "Usage:  DOVRAKE <ConfigFile> POLL    [Address]",
    "Usage:  DOVRAKE <ConfigFile> CLEANUP",
    "",
    "Data in [brackets] is required.",
    "",
    "<ConfigFile> - First looks for DOVRAKE.CFG then WK.CFG",
    "",
    "Configuration File must contain the following: ",
    "",
    "Primary_Zone 1",
    "Address      1234/567",
    "NetMail      c:\\fd\\mail",
    "OutBound     c:\\fd\\outbound",
    "Sysop        Your Name           [optional]",
    "DBRIDGE      C:\\DB               [Needed if you run D'Bridge]",
});

const std::string kNotFound = Crlf({"", "Could not find configuration file.", ""});

// A complete configuration for the node of MakeNode, and one that stops on
// its first line, to tell which of two files was read.
const std::string kGoodCfg =
    Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"});
// The search test makes no NOWHERE directory, so the directory test on this line fails and no
// "Searching" line follows.
const std::string kBadCfg = Crlf({"NETMAIL C:\\NOWHERE"});

// The first lines of each command when it is given nothing more to do.
const std::string kConvert = "\r\nSearching C:\\OUT for *.?LO files...\r\n";
const std::string kCleanup = "\r\nSearching C:\\OUT for sent mail packets...\r\n";
const std::string kBomb = "\r\nInvalid number of parameters...\r\n";
// SEND, GET and POLL share this answer, so a match shows that one of the three was chosen, but not
// which.
const std::string kSendGetPoll = "\r\n*** ERROR:  Missing parameters.\r\n";

TEST(Startup, QuestionMarkAloneInParameterOnePrintsBannerAndHelpOnly) {
  TempDrive d;  // no configuration anywhere: none is looked for
  // The second list adds a command word, to show that "?" as parameter one wins over it.
  for (std::vector<std::string> args : {std::vector<std::string>{"?"}, {"?", "SEND"}}) {
    RunResult r = RunDovrake(d, args);
    EXPECT_EQ(r.out, BannerText() + kHelp) << args.size();
    EXPECT_EQ(r.exit_code, 0);
  }
}

TEST(Startup, QuestionMarkElsewhereOrNoParameterIsNoHelpRequest) {
  TempDrive d;
  // With no parameter the search still runs; it finds nothing here, and the exit code is 0 even
  // so.
  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.out, BannerText() + kNotFound);
  EXPECT_EQ(r.exit_code, 0);

  MakeNode(d);
  d.Write("MY.CFG", kGoodCfg);
  // As parameter two "?" matches no command word, so the run falls through to the conversion.
  r = RunDovrake(d, {"MY.CFG", "?"});
  EXPECT_EQ(MaskElapsed(r.out),
            BannerText() + ReadingText("MY.CFG") + kConvert + "\r\n" + FinishText());
  EXPECT_EQ(r.exit_code, 0);
}

// One run of the search test. Where a row holds both a good and a bad file, the bad one is a
// decoy: reading it would end the run before the expected "Searching" line.
struct SearchCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // host name, content
  std::vector<std::string> args;
  // "" starts the run in the root of C:.
  std::string cwd;
  // Names relative to the root of C:, as "util" is announced as C:\UTIL.
  std::vector<std::string> path_dirs;
  std::string announced;  // "" when no file is found
};

const std::string kLongDir = "LONGDIRECTORYNAMEFORCFGSEARCH";  // C:\ + 29 + \DOVRAKE = 40
const std::string kLongName(33, 'N');                          // C:\CFG\ + 33 = 40

TEST(Startup, FindsTheConfigurationFile) {
  // The last two rows depend on exact lengths. C:\, the 29-character directory and \DOVRAKE.CFG
  // make 44 characters; cut to 40, the path loses ".CFG" and names the good file DOVRAKE, although
  // the search matched the bad DOVRAKE.CFG.
  const SearchCase cases[] = {
      {"current directory",
       {{"DOVRAKE.CFG", kGoodCfg}, {"WK.CFG", kBadCfg}},
       {},
       "",
       {},
       "DOVRAKE.CFG"},
      {"host name in any case", {{"dovrake.cfg", kGoodCfg}}, {}, "", {}, "DOVRAKE.CFG"},
      {"current directory below the root",
       {{"MAIL/DOVRAKE.CFG", kGoodCfg}},
       {},
       "MAIL",
       {},
       "DOVRAKE.CFG"},
      {"root is not searched from below",
       {{"DOVRAKE.CFG", kGoodCfg}},
       {},
       "MAIL",
       {},
       ""},
      {"along PATH, announced upper-cased",
       {{"util/DOVRAKE.CFG", kGoodCfg}},
       {},
       "",
       {"BIN", "util"},
       "C:\\UTIL\\DOVRAKE.CFG"},
      {"DOVRAKE.CFG along PATH before WK.CFG here",
       {{"UTIL/DOVRAKE.CFG", kGoodCfg}, {"WK.CFG", kBadCfg}},
       {},
       "",
       {"UTIL"},
       "C:\\UTIL\\DOVRAKE.CFG"},
      {"WK.CFG here", {{"wk.cfg", kGoodCfg}}, {}, "", {}, "WK.CFG"},
      {"WK.CFG along PATH",
       {{"UTIL/WK.CFG", kGoodCfg}},
       {},
       "",
       {"UTIL"},
       "C:\\UTIL\\WK.CFG"},
      {"nothing anywhere", {{"UTIL/OTHER.CFG", kGoodCfg}}, {}, "", {"UTIL"}, ""},
      {"command word keeps the default",
       {{"DOVRAKE.CFG", kGoodCfg}},
       {"cleanup"},
       "",
       {},
       "DOVRAKE.CFG"},
      {"given name", {{"MY.CFG", kGoodCfg}}, {"my.cfg"}, "", {}, "MY.CFG"},
      {"given name along PATH",
       {{"UTIL/MY.CFG", kGoodCfg}},
       {"MY.CFG"},
       "",
       {"UTIL"},
       "C:\\UTIL\\MY.CFG"},
      {"given name has no fallback",
       {{"DOVRAKE.CFG", kGoodCfg}, {"WK.CFG", kGoodCfg}},
       {"MY.CFG"},
       "",
       {},
       ""},
      {"given name cut to 40",
       {{"CFG/" + kLongName, kGoodCfg}},
       {"C:\\CFG\\" + kLongName + ".CFG"},
       "",
       {},
       "C:\\CFG\\" + kLongName},
      {"found path cut to 40",
       {{kLongDir + "/DOVRAKE.CFG", kBadCfg}, {kLongDir + "/DOVRAKE", kGoodCfg}},
       {},
       "",
       {kLongDir},
       "C:\\" + kLongDir + "\\DOVRAKE"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh drive for each row, or a file left by an earlier row could be found by a later one.
    TempDrive d;
    // kGoodCfg names NETMAIL and OUT, which must exist for it to be accepted; MAIL is the working
    // directory of some rows.
    for (const char* dir : {"NETMAIL", "OUT", "MAIL"})
      d.MakeDir(dir);
    for (const auto& f : c.files)
      d.Write(f.first, f.second);
    RunOptions opt;
    opt.cwd = c.cwd;
    opt.path_dirs = c.path_dirs;
    RunResult r = RunDovrake(d, c.args, opt);
    EXPECT_EQ(r.exit_code, 0);
    if (c.announced.empty()) {
      EXPECT_EQ(r.out, BannerText() + kNotFound);
    } else {
      // A clean read of the good file goes on to a command.
      std::string head =
          BannerText() + ReadingText(c.announced) + "\r\nSearching C:\\OUT";
      // The compared text stops at C:\OUT, where conversion and cleanup still agree, because the
      // "cleanup" row goes on differently from the others.
      EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
      // A run that completes leaves nothing on standard error for cron to
      // mail, not even the names looked for before the one found.
      EXPECT_EQ(r.err, "");
    }
  }
}

// One run of the dispatch test. The announced file shows how parameter one was taken: "CLEANUP"
// alone leaves DOVRAKE.CFG, while "MY.CFG" replaces it.
struct DispatchCase {
  std::vector<std::string> args;
  std::string config;  // the file announced
  const std::string* command;
};

// CLEANUP is looked for in both parameters before BOMB, and BOMB before SEND and GET. So "BOMB
// CLEANUP" runs the cleanup, though BOMB stands first.
TEST(Startup, DispatchTakesTheFirstCommandWordInTableOrder) {
  const DispatchCase cases[] = {
      {{}, "DOVRAKE.CFG", &kConvert},
      {{"MY.CFG"}, "MY.CFG", &kConvert},
      {{"MY.CFG", "X", "CLEANUP"}, "MY.CFG", &kConvert},  // parameter 3 is never tested
      {{"CLEANUP"}, "DOVRAKE.CFG", &kCleanup},
      {{"CleanUp"}, "DOVRAKE.CFG", &kCleanup},
      {{"MY.CFG", "cleanup"}, "MY.CFG", &kCleanup},
      {{"BOMB", "CLEANUP"}, "DOVRAKE.CFG", &kCleanup},
      {{"POLL", "CLEANUP"}, "DOVRAKE.CFG", &kCleanup},
      {{"BOMB"}, "DOVRAKE.CFG", &kBomb},
      {{"MY.CFG", "bomb"}, "MY.CFG", &kBomb},
      {{"SEND", "BOMB"}, "DOVRAKE.CFG", &kBomb},
      {{"GET", "BOMB"}, "DOVRAKE.CFG", &kBomb},
      {{"send"}, "DOVRAKE.CFG", &kSendGetPoll},
      {{"Send"}, "DOVRAKE.CFG", &kSendGetPoll},
      {{"SEND"}, "DOVRAKE.CFG", &kSendGetPoll},
      {{"POLL"}, "DOVRAKE.CFG", &kSendGetPoll},
      {{"GET"}, "DOVRAKE.CFG", &kSendGetPoll},
      {{"MY.CFG", "Get"}, "MY.CFG", &kSendGetPoll},
      {{"MY.CFG", "POLL"}, "MY.CFG", &kSendGetPoll},
  };
  // The rows share one drive, so each run has to leave both configuration files in place for the
  // next.
  TempDrive d;
  MakeNode(d);
  d.Write("MY.CFG", kGoodCfg);
  for (const DispatchCase& c : cases) {
    std::string args;
    for (const std::string& a : c.args)
      args += a + " ";
    SCOPED_TRACE(args);
    RunResult r = RunDovrake(d, c.args);
    // Only the start of the output is compared, since a command may print more after its first
    // lines.
    std::string head = BannerText() + ReadingText(c.config) + *c.command;
    EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
    EXPECT_EQ(r.exit_code, 0);
  }
}

}  // namespace
