// BOMB run end to end on a temporary drive: the example list with its two
// sections, the entry forms, the stops and warnings, WITH, and a long list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

const std::string kReadingList = Crlf({"Reading BOMB.LST...", ""});

const std::string kExampleList = Crlf({
    "; regional hubs",
    "BOMB_TAG HUBS",
    "1:234/56 Joe Smith CRASH",
    "1:234/57",
    "2:500/1 Ann Bell",
    "BOMB_TAG OTHERS",
    "1:100/1 HOLD",
});

// The INTL kludge of a message from this zone-2 node to another zone.
std::string Intl(std::string_view dest) {
  return "\x01INTL " + std::string(dest) + " 2:280/1\r";
}

std::string InvalidAddress(std::string_view token) {
  return Crlf({"", "*** ERROR:  Invalid Address... (" + std::string(token) + ")", ""});
}

// One expected message of a run.
struct Expected {
  std::string to;
  int net, node;
  unsigned attribute;
  std::string body;
};

class BombTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeNode(d_, Crlf({"SYSOP joe  sysop"}));
    d_.Write("FILES/NEWS.ZIP", "zip");
    d_.Write("NOTE.TXT", Crlf({"Hello", "Bye"}));
    d_.Write("BOMB.LST", kExampleList);
  }

  RunResult Run(const std::vector<std::string>& args, const RunOptions& opt = {}) {
    RunResult r = RunDovrake(d_, args, opt);
    EXPECT_EQ(r.exit_code, 0);
    return r;
  }
  // The messages 1.MSG onwards are exactly `want`, all from the sysop with
  // the same subject.
  void ExpectMessages(const std::vector<Expected>& want, const std::string& subject) {
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= want.size(); ++i)
      names.push_back(std::to_string(i) + ".MSG");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(d_.List("NETMAIL"), names);
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(std::to_string(i + 1) + ".MSG");
      StoredMsg m;
      ASSERT_TRUE(
          ParseStoredMsg(d_.Read("NETMAIL/" + std::to_string(i + 1) + ".MSG"), &m));
      EXPECT_EQ(m.from, "Joe  Sysop");
      EXPECT_EQ(m.to, want[i].to);
      EXPECT_EQ(m.subject, subject);
      EXPECT_EQ(m.dest_net, want[i].net);
      EXPECT_EQ(m.dest_node, want[i].node);
      EXPECT_EQ(m.orig_net, 280);
      EXPECT_EQ(m.orig_node, 1);
      EXPECT_EQ(m.attribute, want[i].attribute);
      EXPECT_EQ(m.body, want[i].body);
    }
  }

  TempDrive d_;
};

// The section HUBS of the example: three messages with the names, flavours
// and attributes of their entries; the section ends at the next label.
TEST_F(BombTest, SendsToEveryEntryOfTheSection) {
  RunResult r = Run({"BOMB", "HUBS", "C:\\FILES\\NEWS.ZIP"});
  EXPECT_EQ(AfterReading(r), kReadingList + Crlf({CreatingLine("CRASH", 1, "234/56")}) +
                                 Crlf({CreatingLine("NORMAL", 2, "234/57")}) +
                                 Crlf({CreatingLine("NORMAL", 3, "500/1")}) +
                                 FinishText());
  ExpectMessages({{"Joe Smith", 234, 56, 0x0593, Intl("1:234/56") + kTearLine},
                  {"SysOp", 234, 57, 0x0591, Intl("1:234/57") + kTearLine},
                  {"Ann Bell", 500, 1, 0x0591, kTearLine}},
                 "C:\\FILES\\NEWS.ZIP");
}

// The words in any case; a drive-letter file is kept as typed; HOLD right
// after the address leaves the To name empty.
TEST_F(BombTest, OtherSectionInLowerCase) {
  RunResult r = Run({"bomb", "others", "c:\\files\\news.zip"});
  EXPECT_EQ(AfterReading(r),
            kReadingList + Crlf({CreatingLine("HOLD", 1, "100/1")}) + FinishText());
  ExpectMessages({{"", 100, 1, 0x0791, Intl("1:100/1") + kTearLine}},
                 "c:\\files\\news.zip");
}

// A configuration file in front moves every position by one, and WITH gives
// every message of the run the text; the list is found along PATH, and the
// file is made absolute from the current directory.
TEST_F(BombTest, ConfigInFrontAndWithText) {
  RunOptions opt;
  opt.cwd = "FILES";
  opt.path_dirs = {"UTIL"};  // not in C:\FILES, so found along PATH
  d_.Write("UTIL/BOMB.LST", kExampleList);
  RunResult r =
      Run({"C:\\DOVRAKE.CFG", "BOMB", "HUBS", "NEWS.ZIP", "with", "C:\\NOTE.TXT"}, opt);
  const std::string appending = Crlf({"Appending C:\\NOTE.TXT to NetMail Message.", ""});
  EXPECT_EQ(AfterReading(r, "C:\\DOVRAKE.CFG"),
            kReadingList + Crlf({CreatingLine("CRASH", 1, "234/56")}) + appending +
                Crlf({CreatingLine("NORMAL", 2, "234/57")}) + appending +
                Crlf({CreatingLine("NORMAL", 3, "500/1")}) + appending + FinishText());
  const std::string body = "Hello\rBye\r" + kTearLine;
  ExpectMessages({{"Joe Smith", 234, 56, 0x0593, Intl("1:234/56") + body},
                  {"SysOp", 234, 57, 0x0591, Intl("1:234/57") + body},
                  {"Ann Bell", 500, 1, 0x0591, body}},
                 "C:\\FILES\\NEWS.ZIP");
}

// WITH CON reads one text from standard input for every message, each ended
// by its own Ctrl-Z line.
TEST_F(BombTest, WithConAsksForEveryMessage) {
  RunOptions opt;
  opt.stdin_bytes = "To Joe\n\x1a\nTo the hub\r\n\x1a\r\nTo Ann\nsecond line\n\x1a\n";
  RunResult r = Run({"BOMB", "HUBS", "C:\\FILES\\NEWS.ZIP", "WITH", "CON"}, opt);
  const std::string prompt = Crlf(
      {"Appending CON to NetMail Message.", "", "",
       "Now enter your NetMail message.  End each line with a carriage return.",
       "On a line by itself, press CTRL-Z followed by <ENTER> to save message.", ""});
  EXPECT_EQ(AfterReading(r), kReadingList + Crlf({CreatingLine("CRASH", 1, "234/56")}) +
                                 prompt + Crlf({CreatingLine("NORMAL", 2, "234/57")}) +
                                 prompt + Crlf({CreatingLine("NORMAL", 3, "500/1")}) +
                                 prompt + FinishText());
  ExpectMessages(
      {{"Joe Smith", 234, 56, 0x0593, Intl("1:234/56") + "To Joe\r" + kTearLine},
       {"SysOp", 234, 57, 0x0591, Intl("1:234/57") + "To the hub\r" + kTearLine},
       {"Ann Bell", 500, 1, 0x0591, "To Ann\rsecond line\r" + kTearLine}},
      "C:\\FILES\\NEWS.ZIP");
}

// The entry forms: blanks only and ";" after blanks are bad addresses that
// are skipped, the flavour word is only the last word, IMMEDIATE brings its
// FLAGS line, an entry for the same net and node in another zone is a
// message of its own while one for the same node (a domain is ignored) is a
// duplicate, and any label line ends the section, also one that repeats the
// label sought.
TEST_F(BombTest, EntryForms) {
  d_.Write("BOMB.LST", Crlf({
                           "BOMB_TAG",
                           "1:1/1 Tag Section",
                           "  bomb_tag   Edge  ",
                           "   ",
                           "  ; not a comment",
                           "1:234",
                           "1:234/56 Crash Test Dummy",
                           ";1:999/1 a comment",
                           "",
                           "1:234/57 hold",
                           "  1:234/58 Bob  Jones   immediate  ",
                           "3:234/56 Other Zone",
                           "1:234/56@fidonet Same Node",
                           "2:500/1 normal",
                           "BOMB_TAG EDGE",
                           "1:999/9",
                       }));
  RunResult r = Run({"BOMB", "EDGE", "C:\\FILES\\NEWS.ZIP"});
  EXPECT_EQ(AfterReading(r),
            kReadingList + InvalidAddress("") + InvalidAddress(";") +
                InvalidAddress("1:234") + Crlf({CreatingLine("NORMAL", 1, "234/56")}) +
                Crlf({CreatingLine("HOLD", 2, "234/57")}) +
                Crlf({CreatingLine("IMMEDIATE", 3, "234/58")}) +
                Crlf({CreatingLine("NORMAL", 4, "234/56")}) +
                Crlf({"", "NetMail message already exists for (234/56)",
                      "with C:\\FILES\\NEWS.ZIP in the subject line.", ""}) +
                Crlf({CreatingLine("NORMAL", 5, "500/1")}) + FinishText());
  ExpectMessages({{"Crash Test Dummy", 234, 56, 0x0591, Intl("1:234/56") + kTearLine},
                  {"", 234, 57, 0x0791, Intl("1:234/57") + kTearLine},
                  {"Bob  Jones", 234, 58, 0x0591,
                   Intl("1:234/58") +
                       "\x01"
                       "FLAGS IMM\r\n" +
                       kTearLine},
                  {"Other Zone", 234, 56, 0x0591, Intl("3:234/56") + kTearLine},
                  {"", 500, 1, 0x0591, kTearLine}},
                 "C:\\FILES\\NEWS.ZIP");
}

// "BOMB_TAG" alone is the label line of the label BOMB_TAG.
TEST_F(BombTest, LabelLineWithoutBlank) {
  d_.Write("BOMB.LST",
           Crlf({"bomb_tag", "1:1/1 Tag Section", "BOMB_TAG EDGE", "1:999/9"}));
  RunResult r = Run({"BOMB", "Bomb_Tag", "C:\\FILES\\NEWS.ZIP"});
  EXPECT_EQ(AfterReading(r),
            kReadingList + Crlf({CreatingLine("NORMAL", 1, "1/1")}) + FinishText());
  ExpectMessages({{"Tag Section", 1, 1, 0x0591, Intl("1:1/1") + kTearLine}},
                 "C:\\FILES\\NEWS.ZIP");
}

// The stops and the label warning: no message in any of them. The three
// stops before the list is read, and a missing file, end the run at once;
// the label warning ends it through the run summary, and so does a section
// without a usable entry, which never looks for the file.
TEST_F(BombTest, StopsAndWarnings) {
  enum class List { kExample, kMissing, kDirectory, kBadEntriesOnly };
  struct Case {
    std::vector<std::string> args;
    std::string console;
    List list = List::kExample;
  };
  const Case cases[] = {
      {{"BOMB", "HUBS"}, Crlf({"", "Invalid number of parameters...", ""})},
      {{"BOMB", "HUBS", "C:\\FILES\\NEWS.ZIP"},
       Crlf({"", "Could not find BOMB.LST...", ""}),
       List::kMissing},
      {{"BOMB", "HUBS", "C:\\FILES\\NEWS.ZIP"},
       kReadingList + Crlf({"", "*** ERROR reading BOMB.LST...", ""}),
       List::kDirectory},
      {{"BOMB", "nobody", "X.ZIP"},
       kReadingList + Crlf({"*** Warning:  NOBODY label not found in BOMB.LST..."}) +
           FinishText()},
      {{"BOMB", "HUBS", "X.ZIP"},
       kReadingList + InvalidAddress("1:0/5") + InvalidAddress("HUB") +
           InvalidAddress("2:234/56X") + InvalidAddress("1:65537/56") +
           InvalidAddress("2:280/1.") + FinishText(),
       List::kBadEntriesOnly},
      {{"BOMB", "HUBS", "NOSUCH.ZIP"},
       kReadingList + Crlf({"", "*** ERROR:  File not found...C:\\NOSUCH.ZIP", ""})},
      // A path that would not fit a subject whole sends nothing at all.
      {{"BOMB", "HUBS", std::string(60, 'D') + "\\LONGNAME.ZIP"},
       kReadingList +
           Crlf({"",
                 "*** ERROR:  Path too long for a subject (71 characters at most): C:\\" +
                     std::string(60, 'D') + "\\LONGNAME.ZIP",
                 ""})},
      // Over the 79 characters of a DOS path, which would be looked for cut.
      {{"BOMB", "HUBS", std::string(70, 'E') + "\\LONGNAME.ZIP"},
       kReadingList +
           Crlf({"",
                 "*** ERROR:  Path too long for a subject (71 characters at most): C:\\" +
                     std::string(70, 'E') + "\\LONGNAME.ZIP",
                 ""})},
      // Three parameters pass the count; the empty file is the directory.
      {{"DOVRAKE.CFG", "BOMB", "HUBS"},
       kReadingList + Crlf({"", "*** ERROR:  File not found...C:\\", ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    TempDrive d;
    MakeNode(d);
    d.Write(std::string(60, 'D') + "/LONGNAME.ZIP", "zip");
    d.Write(std::string(70, 'E') + "/LONGNAME.ZIP", "zip");
    switch (c.list) {
      case List::kExample:
        d.Write("BOMB.LST", kExampleList);
        break;
      case List::kMissing:
        break;
      case List::kDirectory:
        d.MakeDir("BOMB.LST");
        break;
      case List::kBadEntriesOnly:
        d.Write("BOMB.LST", Crlf({"BOMB_TAG HUBS", "1:0/5 Nobody", "hub", "2:234/56x Joe",
                                  "1:65537/56 crash", "2:280/1. Point"}));
        break;
    }
    RunResult r = RunDovrake(d, c.args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)), ReadingText("DOVRAKE.CFG") + c.console);
    EXPECT_TRUE(d.List("NETMAIL").empty());
  }
}

// A list of 2,000 entries: every one of them gets its message, numbered in
// the order of the list.
TEST_F(BombTest, LongListSlow) {
  std::string list = Crlf({"BOMB_TAG ALL"});
  std::string want = kReadingList;
  for (int i = 1; i <= 2000; ++i) {
    const std::string node = std::to_string(i);
    list += Crlf({"1:7/" + node + " Sysop Number " + node + (i % 2 ? " crash" : "")});
    want += Crlf({CreatingLine(i % 2 ? "CRASH" : "NORMAL", i, "7/" + node)});
  }
  d_.Write("BOMB.LST", list);
  RunResult r = Run({"BOMB", "ALL", "C:\\FILES\\NEWS.ZIP"});
  EXPECT_EQ(AfterReading(r), want + FinishText());
  EXPECT_EQ(d_.List("NETMAIL").size(), 2000u);
  for (int i : {1, 2, 1999, 2000}) {
    SCOPED_TRACE(i);
    StoredMsg m;
    ASSERT_TRUE(ParseStoredMsg(d_.Read("NETMAIL/" + std::to_string(i) + ".MSG"), &m));
    EXPECT_EQ(m.to, "Sysop Number " + std::to_string(i));
    EXPECT_EQ(m.dest_node, i);
    EXPECT_EQ(m.attribute, i % 2 ? 0x0593u : 0x0591u);
  }
}

}  // namespace
