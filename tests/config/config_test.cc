// The configuration file read: every way a file stops the run, end to end
// and byte for byte. How one line is applied: config_line_test.cc.
#include "config/config.h"

#include <cstdio>
#include <string>
#include <utility>

#include "gtest/gtest.h"
#include "support/e2e.h"

namespace {

// End to end: the node of MakeNode, with DOVRAKE.CFG replaced by the case's file.
const std::string kRequired =
    Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"});

// Builds the console text of the stop for missing keywords. The names are printed in the order
// given here, so the caller fixes the order the program must use. The spelling is the program's
// own mixed case, not that of the line in the file.
std::string Missing(std::initializer_list<std::string_view> keywords) {
  std::string s =
      Crlf({"", "*** ERROR in ConfigFile:  Missing the following keyword(s)..."});
  // 26 blanks are the width of "*** ERROR in ConfigFile:  ", so the names stand under the word
  // "Missing" of the line above.
  for (std::string_view k : keywords)
    s += std::string(26, ' ') + std::string(k) + "\r\n";
  return s + "\r\n";
}
// The text ends without FinishText, so a row that expects it also shows that the run stopped
// before the conversion and printed no elapsed time.
std::string DirWarning(std::string_view which) {
  return Crlf({"", "*** WARNING:  " + std::string(which) + " directory does not exist.",
               "              Terminating execution of program.", ""});
}
// The order is Address, Primary_Zone, OutBound, NetMail, which is not the order of kRequired. Rows
// where only some are missing keep this order and leave out the ones that were found.
const std::string kAllMissing =
    Missing({"Address", "Primary_Zone", "OutBound", "NetMail"});
// A complete file: the run goes on to the conversion, which finds nothing to do.
const std::string kComplete =
    Crlf({"", "Searching C:\\OUT for *.?LO files...", ""}) + FinishText();

// The stop for an own address that is no address: framed like the other
// configuration stops, each fault with the form it should have.
std::string BadOwnAddress(
    std::initializer_list<std::pair<std::string, std::string>> faults) {
  // The empty line in front and the one at the end are written once for the whole stop, not per
  // fault. Two faults therefore give one empty line, four lines of text and one empty line.
  std::string s = "\r\n";
  for (const auto& [fault, form] : faults)
    s += Crlf({"*** ERROR in ConfigFile:  " + fault, std::string(26, ' ') + form});
  return s + "\r\n";
}
const std::string kZoneForm = "Expected a zone from 1 to 32767";
const std::string kAddressForm = "Expected net/node or zone:net/node, either with .point";

// One run of the program. The file is the whole DOVRAKE.CFG, and the text expected is all that
// follows the banner and the line that tells of the reading.
struct FileCase {
  const char* what;
  std::string file;
  std::string after_reading;  // with the elapsed time masked
};

// The rows also fix the order of the checks. A directory is tested when its line is read, so a bad
// NETMAIL stops the run although ADDRESS and PRIMARY_ZONE have not been seen, and a good NETMAIL
// after it does not help. Missing keywords are judged once the file is read, then the own address,
// and LOCK_WAIT last. Moving a check changes which text a file with two faults gives.
TEST(ReadConfig, StopsAndCompleteFilesByteForByte) {
  // With "C:\" in front this makes 40 characters, the longest directory value that is kept. The
  // row that adds MORE has 44, and the cut leads back to this directory. Without the cut the name
  // would not exist and the run would stop with the directory warning.
  const std::string dir37 = std::string(37, 'D');
  // A line ends at CR LF. In the rows with LF alone the whole file is one line, so only its first
  // keyword counts: with PRIMARY_ZONE in front the other three are missing, and with NETMAIL in
  // front the value is no directory.
  const FileCase cases[] = {
      {"empty file", "", kAllMissing},
      {"comments only", Crlf({"% my node", "%PRIMARY_ZONE 2", "%"}), kAllMissing},
      {"the four required", kRequired, kComplete},
      {"any order, any case",
       Crlf({"outbound c:\\out", "NetMail C:\\NETMAIL", "address 280/1",
             "Primary_Zone 2"}),
       kComplete},
      {"one keyword twice", kRequired + Crlf({"OUTBOUND C:\\OUT"}), kComplete},
      {"ADDRESS missing, NETMAIL twice",
       Crlf({"PRIMARY_ZONE 2", "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT",
             "NETMAIL C:\\NETMAIL"}),
       Missing({"Address"})},
      {"missing ones listed in fixed order", Crlf({"ADDRESS 280/1"}),
       Missing({"Primary_Zone", "OutBound", "NetMail"})},
      {"empty lines, blank lines, indented comment",
       Crlf({"", "PRIMARY_ZONE 2", "    ", "  %NETMAIL C:\\NOWHERE", "ADDRESS 280/1",
             "NETMAIL C:\\NETMAIL", "", "OUTBOUND C:\\OUT"}),
       kComplete},
      {"value trimmed, upper-cased, first word",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "   netmail    c:\\netmail   old",
             "OUTBOUND C:\\OUT"}),
       kComplete},
      {"tab after the keyword",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL\tC:\\NETMAIL",
             "OUTBOUND C:\\OUT"}),
       Missing({"NetMail"})},
      {"longer keyword",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAILDIR C:\\NETMAIL",
             "OUTBOUND C:\\OUT"}),
       Missing({"NetMail"})},
      {"lone NETMAIL names NETMAIL here",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL", "OUTBOUND C:\\OUT"}),
       kComplete},
      {"NETMAIL with an empty value",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL ", "OUTBOUND C:\\OUT"}),
       DirWarning("NetMail")},
      {"missing NetMail stops at once",
       Crlf({"NETMAIL C:\\NOWHERE", "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"}),
       DirWarning("NetMail")},
      {"missing OutBound", Crlf({"OUTBOUND C:\\NETMAIL\\NOWHERE"}),
       DirWarning("OutBound")},
      {"a file is an entry too",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL C:\\F.TXT", "OUTBOUND C:\\OUT"}),
       kComplete},
      {"directory cut to 40 before the test",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL C:\\" + dir37 + "MORE",
             "OUTBOUND C:\\OUT"}),
       kComplete},
      {"missing D'Bridge directory is no stop here",
       kRequired + Crlf({"DBRIDGE C:\\NODB"}),
       Crlf({"", "Searching C:\\OUT for *.?LO files...", "", "",
             "*** WARNING:  D'Bridge directory does not exist.",
             "              DBRIDGE.RSN could not be created.", ""}) +
           FinishText()},
      {"own address with zone and point",
       Crlf({"ADDRESS 2:280/1.5", "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT",
             "PRIMARY_ZONE 2"}),
       kComplete},
      {"large zone",
       Crlf({"PRIMARY_ZONE 618", "ADDRESS 618:1/2", "NETMAIL C:\\NETMAIL",
             "OUTBOUND C:\\OUT"}),
       kComplete},
      {"no zone",
       Crlf({"PRIMARY_ZONE 0", "ADDRESS 280/1", "NETMAIL C:\\NETMAIL",
             "OUTBOUND C:\\OUT"}),
       BadOwnAddress({{"Invalid PRIMARY_ZONE value 0", kZoneForm}})},
      {"no address",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS garbage", "NETMAIL C:\\NETMAIL",
             "OUTBOUND C:\\OUT"}),
       BadOwnAddress({{"Invalid ADDRESS value GARBAGE", kAddressForm}})},
      {"zone in front differs",
       Crlf({"PRIMARY_ZONE 2", "ADDRESS 1:280/1", "NETMAIL C:\\NETMAIL",
             "OUTBOUND C:\\OUT"}),
       BadOwnAddress({{"ADDRESS zone 1 differs from PRIMARY_ZONE 2",
                       "The zone in ADDRESS, when given, must be PRIMARY_ZONE"}})},
      {"both bad, the last value stands",
       Crlf({"PRIMARY_ZONE 2", "PRIMARY_ZONE 2x", "ADDRESS 280/1", "ADDRESS 280/1.x",
             "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"}),
       BadOwnAddress({{"Invalid PRIMARY_ZONE value 2X", kZoneForm},
                      {"Invalid ADDRESS value 280/1.X", kAddressForm}})},
      {"LOCK_WAIT that is no number of seconds", kRequired + Crlf({"LOCK_WAIT 10m"}),
       BadOwnAddress({{"Invalid LOCK_WAIT value 10M",
                       "Expected a number of seconds from 0 to 86400"}})},
      {"a bad own address is told before LOCK_WAIT",
       Crlf({"PRIMARY_ZONE 0", "ADDRESS 280/1", "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT",
             "LOCK_WAIT x"}),
       BadOwnAddress({{"Invalid PRIMARY_ZONE value 0", kZoneForm}})},
      {"a missing keyword is told first",
       Crlf({"ADDRESS garbage", "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"}),
       Missing({"Primary_Zone"})},
      {"LF alone: one long first line",
       "PRIMARY_ZONE 2\nADDRESS 280/1\nNETMAIL C:\\NETMAIL\nOUTBOUND C:\\OUT\n",
       Missing({"Address", "OutBound", "NetMail"})},
      {"LF alone, NETMAIL first",
       "NETMAIL C:\\NETMAIL\nOUTBOUND C:\\OUT\nPRIMARY_ZONE 2\nADDRESS 280/1\n",
       DirWarning("NetMail")},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new drive for each row, so that no message, semaphore or directory of one run can change
    // the next.
    TempDrive d;
    MakeNode(d);
    d.MakeDir(dir37);
    // Needed by the row whose NETMAIL is a plain file: the test of the directory asks only whether
    // an entry of that name exists.
    d.Write("F.TXT", "");
    // Must come after MakeNode, or the node's own configuration would replace that of the row.
    d.Write("DOVRAKE.CFG", c.file);
    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(MaskElapsed(r.out),
              BannerText() + ReadingText("DOVRAKE.CFG") + c.after_reading);
    // Stops end with 0 as well, since strict exit status is not asked for here. A stop is
    // therefore told from a complete run by its text alone.
    EXPECT_EQ(r.exit_code, 0);
  }
}

// Mistakes that pass in silence on the console are told on standard error,
// each with the file's name and its line's number; the console is that of a
// clean file.
TEST(ReadConfig, TellsOfEachMistakeOnStandardError) {
  TempDrive d;
  MakeNode(d);
  const std::string dir37(37, 'D');
  d.MakeDir(dir37);
  d.Write("MY.CFG", kRequired + Crlf({"% notes", "LogFile /tmp/x.log", "DBRIDGE\tC:\\DB",
                                      "NETMAIL C:\\" + dir37 + "EXTRA"}));
  RunResult r = RunDovrake(d, {"my.cfg"});
  // kComplete has no line about DBRIDGE.RSN, which shows that the DBRIDGE line with the tab set
  // nothing.
  EXPECT_EQ(MaskElapsed(r.out), BannerText() + ReadingText("MY.CFG") + kComplete);
  EXPECT_EQ(r.err,
            "dovrake: MY.CFG:6: unknown keyword LogFile, line ignored (did you mean "
            "LOG_FILE?)\n"
            "dovrake: MY.CFG:7: a tab after DBRIDGE makes one word of keyword and value, "
            "line ignored (use a blank)\n"
            "dovrake: MY.CFG:8: NETMAIL value C:\\" +
                dir37 + "EXTRA is 45 characters long, cut to its first 40\n");
}

TEST(ReadConfig, AFileThatCannotBeReadEndsWithTheRunTimeErrorReport) {
  TempDrive d;
  MakeNode(d);
  // The file of MakeNode has to go first, since a directory cannot be made under a name that is
  // taken.
  std::remove(d.Host("DOVRAKE.CFG").c_str());
  d.MakeDir("DOVRAKE.CFG");  // found, since a directory is an entry, but no text file
  RunResult r = RunDovrake(d, {});
  std::string head = BannerText() + ReadingText("DOVRAKE.CFG") + "Runtime error ";
  // Fatal, because the substr below would throw on an output shorter than head.
  ASSERT_EQ(r.out.substr(0, head.size()), head) << r.out;
  std::string code = r.out.substr(head.size(), 3);
  // The error number itself is left open. What is asked is that the three digits printed and the
  // exit status agree, and that they are not 0.
  EXPECT_EQ(r.exit_code, std::stoi(code));
  EXPECT_NE(r.exit_code, 0);
  // A run-time error ends the run on the spot, without the closing lines of a completed run.
  EXPECT_EQ(r.out.find("Elapsed"), std::string::npos);
}

}  // namespace
