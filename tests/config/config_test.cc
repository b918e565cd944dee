// The configuration file: how one line is taken apart and applied, and every
// way a file stops the run, end to end and byte for byte.
#include "config/config.h"

#include <cstdio>
#include <string>
#include <utility>

#include "gtest/gtest.h"
#include "support/e2e.h"

namespace {

// The fields of cfg and missing that differ from their start values, so a
// case states only what its line changed.
std::string Changes(const Config& c, const MissingKeywords& m) {
  std::string s;
  auto add = [&s](const std::string& item) { s += (s.empty() ? "" : " ") + item; };
  if (c.SysopName.view() != "SysOp")
    add("sysop=" + std::string(c.SysopName.view()));
  if (c.PrimaryZone != 0)
    add("zone=" + std::to_string(c.PrimaryZone));
  if (c.OwnAddress.Zone != c.PrimaryZone)
    add("own.zone differs");
  if (c.OwnAddress.Net != 0 || c.OwnAddress.Node != 0 || c.OwnAddress.Point != 0) {
    add("own=" + std::to_string(c.OwnAddress.Net) + "/" +
        std::to_string(c.OwnAddress.Node) + "." + std::to_string(c.OwnAddress.Point));
  }
  if (c.AddressZone != 0)
    add("address zone=" + std::to_string(c.AddressZone));
  if (c.AddressValid)
    add("address valid");
  if (!c.NetMailDir.empty())
    add("netmail=" + std::string(c.NetMailDir.view()));
  if (!c.OutboundDir.empty())
    add("outbound=" + std::string(c.OutboundDir.view()));
  if (!c.DBridgeDir.empty())
    add("dbridge=" + std::string(c.DBridgeDir.view()));
  if (c.DBridgeEnabled)
    add("dbridge on");
  if (!c.LogFile.empty())
    add("log=" + std::string(c.LogFile.view()));
  if (c.IntlAlways)
    add("intl always");
  if (c.MsgId)
    add("msgid");
  if (c.KeepMsg1)
    add("keep 1.msg");
  if (c.LockWaitSeconds != kDefaultLockWaitSeconds)
    add("lock wait=" + std::to_string(c.LockWaitSeconds));
  if (!m.PrimaryZone)
    add("read PRIMARY_ZONE");
  if (!m.Address)
    add("read ADDRESS");
  if (!m.NetMail)
    add("read NETMAIL");
  if (!m.Outbound)
    add("read OUTBOUND");
  return s;
}

Config StartConfig() {
  Config c;
  c.SysopName = Text(std::string_view("SysOp"));
  return c;
}

struct LineCase {
  std::string line;
  DirTest test;
  std::string changes;
};

TEST(ApplyConfigLine, SplitsFormsAndStoresTheValue) {
  const std::string long_dir = "c:\\" + std::string(45, 'd');
  const LineCase cases[] = {
      {"Sysop   john  q.  public  ", DirTest::kNone, "sysop=John  Q.  Public"},
      {"SYSOP Joe Smith % the sysop", DirTest::kNone, "sysop=Joe Smith % The Sysop"},
      {"sysop", DirTest::kNone, "sysop=Sysop"},  // a lone keyword is its own value
      {"PRIMARY_ZONE 2", DirTest::kNone, "zone=2 read PRIMARY_ZONE"},
      // Zones are kept whole; what is no zone from 1 to 32767 leaves none.
      {"primary_zone 258", DirTest::kNone, "zone=258 read PRIMARY_ZONE"},
      {"PRIMARY_ZONE 618", DirTest::kNone, "zone=618 read PRIMARY_ZONE"},
      {"PRIMARY_ZONE -1", DirTest::kNone, "read PRIMARY_ZONE"},
      {"PRIMARY_ZONE 0", DirTest::kNone, "read PRIMARY_ZONE"},
      {"PRIMARY_ZONE 32768", DirTest::kNone, "read PRIMARY_ZONE"},
      {"PRIMARY_ZONE two", DirTest::kNone, "read PRIMARY_ZONE"},
      {"ADDRESS 280/1", DirTest::kNone, "own=280/1.0 address valid read ADDRESS"},
      {"  Address   104/56  old", DirTest::kNone,
       "own=104/56.0 address valid read ADDRESS"},
      {"ADDRESS 2:280/1.5@fidonet", DirTest::kNone,
       "own=280/1.5 address zone=2 address valid read ADDRESS"},
      {"ADDRESS 280/1.0", DirTest::kNone, "own=280/1.0 address valid read ADDRESS"},
      {"ADDRESS garbage", DirTest::kNone, "read ADDRESS"},
      {"ADDRESS 1234", DirTest::kNone, "read ADDRESS"},
      {"ADDRESS 0:280/1", DirTest::kNone, "read ADDRESS"},
      {"INTL_ALWAYS", DirTest::kNone, "intl always"},
      {"msgid", DirTest::kNone, "msgid"},
      {"Keep_Msg_1", DirTest::kNone, "keep 1.msg"},
      {"INTL", DirTest::kNone, ""},
      {"lock_wait 30 seconds", DirTest::kNone, "lock wait=30"},
      {"LOCK_WAIT 0", DirTest::kNone, "lock wait=0"},
      {"LOCK_WAIT 86400", DirTest::kNone, "lock wait=86400"},
      {"LOCK_WAIT 86401", DirTest::kNone, "lock wait=-1"},
      {"LOCK_WAIT -5", DirTest::kNone, "lock wait=-1"},
      {"LOCK_WAIT 10m", DirTest::kNone, "lock wait=-1"},
      {"LOCK_WAIT 99999999999", DirTest::kNone, "lock wait=-1"},
      {"LOCK_WAIT", DirTest::kNone, "lock wait=-1"},  // its own value
      {"   netmail    c:\\fd\\mail   old", DirTest::kNetMail,
       "netmail=C:\\FD\\MAIL read NETMAIL"},
      {"NETMAIL ", DirTest::kNetMail, "read NETMAIL"},  // an empty value
      {"NETMAIL", DirTest::kNetMail, "netmail=NETMAIL read NETMAIL"},
      {"OUTBOUND " + long_dir, DirTest::kOutbound,
       "outbound=C:\\" + std::string(37, 'D') + " read OUTBOUND"},
      {"DBRIDGE c:\\db", DirTest::kNone, "dbridge=C:\\DB dbridge on"},
      {"DBRIDGE", DirTest::kNone, "dbridge=DBRIDGE dbridge on"},
      // The log's path keeps its case: it may be a host path.
      {"  log_file   /var/log/Dovrake.log  old", DirTest::kNone,
       "log=/var/log/Dovrake.log"},
      {"LOG_FILE c:\\log\\run.log", DirTest::kNone, "log=c:\\log\\run.log"},
      {"NETMAIL\tC:\\NETMAIL", DirTest::kNone, ""},  // a tab is no blank
      {"%NETMAIL C:\\NETMAIL", DirTest::kNone, ""},
      {"  %NETMAIL C:\\NETMAIL", DirTest::kNone, ""},
      {"NETMAILDIR C:\\NETMAIL", DirTest::kNone, ""},
      {"NET C:\\NETMAIL", DirTest::kNone, ""},
      {"", DirTest::kNone, ""},
      {"     ", DirTest::kNone, ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    Config cfg = StartConfig();
    MissingKeywords missing;
    EXPECT_EQ(ApplyConfigLine(Text(c.line), &cfg, &missing), c.test);
    EXPECT_EQ(Changes(cfg, missing), c.changes);
  }
}

// What a line does not do that its writer meant is noted, and told with the
// file's name and the line's number; the line is applied as before (the
// table above).
TEST(ApplyConfigLine, NotesWhatALineDoesNotDo) {
  const std::string dir45 = "C:\\" + std::string(42, 'D');
  const std::pair<std::string, std::string> cases[] = {
      {"LogFile /var/log/dovrake.log",
       "DOVRAKE.CFG:7: unknown keyword LogFile, line ignored (did you mean LOG_FILE?)"},
      {"NETMAILDIR C:\\NETMAIL",
       "DOVRAKE.CFG:7: unknown keyword NETMAILDIR, line ignored (did you mean NETMAIL?)"},
      {"Adress 280/1",
       "DOVRAKE.CFG:7: unknown keyword Adress, line ignored (did you mean ADDRESS?)"},
      {"COLOUR blue", "DOVRAKE.CFG:7: unknown keyword COLOUR, line ignored"},
      {"LOCKWAIT 60",
       "DOVRAKE.CFG:7: unknown keyword LOCKWAIT, line ignored (did you mean LOCK_WAIT?)"},
      {"; a comment", "DOVRAKE.CFG:7: unknown keyword ;, line ignored"},
      {"NetMail\tC:\\NETMAIL",
       "DOVRAKE.CFG:7: a tab after NetMail makes one word of keyword and value, line "
       "ignored (use a blank)"},
      {"FOO\tBAR", "DOVRAKE.CFG:7: unknown keyword FOO\tBAR, line ignored"},
      {"outbound " + dir45, "DOVRAKE.CFG:7: outbound value " + dir45 +
                                " is 45 characters long, cut to its first 40"},
      {"DBRIDGE " + dir45, "DOVRAKE.CFG:7: DBRIDGE value " + dir45 +
                               " is 45 characters long, cut to its first 40"},
      {"PRIMARY_ZONE 2\nADDRESS 280/1\n",
       "DOVRAKE.CFG:7: LF line ends without CR: the lines after it read as part of this "
       "one (convert the file with unix2dos)"},
      {"% my node\nPRIMARY_ZONE 2\n",
       "DOVRAKE.CFG:7: LF line ends without CR: the lines after it read as part of this "
       "one (convert the file with unix2dos)"},
      // Nothing to say of what does what it says, or nothing as meant.
      {"NETMAIL C:\\" + std::string(37, 'D'), ""},
      {"SYSOP Joe Sysop", ""},
      {"MSGID", ""},
      {"  %NETMAIL C:\\NETMAIL", ""},
      {"%anything", ""},
      {"", ""},
      {"     ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Config cfg = StartConfig();
    MissingKeywords missing;
    ConfigLineNote note;
    ApplyConfigLine(Text(c.first), &cfg, &missing, &note);
    EXPECT_EQ(ConfigNoteLine(note, "DOVRAKE.CFG", 7), c.second);
  }
}

TEST(ApplyConfigLine, ALaterLineReplacesTheValueAndKeepsTheFlagCleared) {
  Config cfg = StartConfig();
  MissingKeywords missing;
  ApplyConfigLine(Text(std::string_view("NETMAIL C:\\A")), &cfg, &missing);
  ApplyConfigLine(Text(std::string_view("ADDRESS 1/2")), &cfg, &missing);
  ApplyConfigLine(Text(std::string_view("NetMail C:\\B")), &cfg, &missing);
  ApplyConfigLine(Text(std::string_view("ADDRESS 3/4")), &cfg, &missing);
  EXPECT_EQ(Changes(cfg, missing),
            "own=3/4.0 address valid netmail=C:\\B read ADDRESS read NETMAIL");
  ApplyConfigLine(Text(std::string_view("ADDRESS 3/X")), &cfg, &missing);
  EXPECT_EQ(Changes(cfg, missing), "netmail=C:\\B read ADDRESS read NETMAIL");
}

// End to end: the node of MakeNode, with DOVRAKE.CFG replaced by the case's file.
const std::string kRequired =
    Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"});

std::string Missing(std::initializer_list<std::string_view> keywords) {
  std::string s =
      Crlf({"", "*** ERROR in ConfigFile:  Missing the following keyword(s)..."});
  for (std::string_view k : keywords)
    s += std::string(26, ' ') + std::string(k) + "\r\n";
  return s + "\r\n";
}
std::string DirWarning(std::string_view which) {
  return Crlf({"", "*** WARNING:  " + std::string(which) + " directory does not exist.",
               "              Terminating execution of program.", ""});
}
const std::string kAllMissing =
    Missing({"Address", "Primary_Zone", "OutBound", "NetMail"});
// A complete file: the run goes on to the conversion, which finds nothing to do.
const std::string kComplete =
    Crlf({"", "Searching C:\\OUT for *.?LO files...", ""}) + FinishText();

// The stop for an own address that is no address: framed like the other
// configuration stops, each fault with the form it should have.
std::string BadOwnAddress(
    std::initializer_list<std::pair<std::string, std::string>> faults) {
  std::string s = "\r\n";
  for (const auto& [fault, form] : faults)
    s += Crlf({"*** ERROR in ConfigFile:  " + fault, std::string(26, ' ') + form});
  return s + "\r\n";
}
const std::string kZoneForm = "Expected a zone from 1 to 32767";
const std::string kAddressForm = "Expected net/node or zone:net/node, either with .point";

struct FileCase {
  const char* what;
  std::string file;
  std::string after_reading;  // with the elapsed time masked
};

TEST(ReadConfig, StopsAndCompleteFilesByteForByte) {
  const std::string dir37 = std::string(37, 'D');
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
    TempDrive d;
    MakeNode(d);
    d.MakeDir(dir37);
    d.Write("F.TXT", "");
    d.Write("DOVRAKE.CFG", c.file);
    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(MaskElapsed(r.out),
              BannerText() + ReadingText("DOVRAKE.CFG") + c.after_reading);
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
  std::remove(d.Host("DOVRAKE.CFG").c_str());
  d.MakeDir("DOVRAKE.CFG");  // found, since a directory is an entry, but no text file
  RunResult r = RunDovrake(d, {});
  std::string head = BannerText() + ReadingText("DOVRAKE.CFG") + "Runtime error ";
  ASSERT_EQ(r.out.substr(0, head.size()), head) << r.out;
  std::string code = r.out.substr(head.size(), 3);
  EXPECT_EQ(r.exit_code, std::stoi(code));
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.out.find("Elapsed"), std::string::npos);
}

}  // namespace
