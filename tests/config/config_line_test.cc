// One line of the configuration file: how it is taken apart and applied,
// and what in it is noted for the sysop.
#include "config/config_line.h"

#include <string>

#include "config/config.h"
#include "gtest/gtest.h"

namespace {

// The fields of cfg and missing that differ from their start values, so a
// case states only what its line changed.
std::string Changes(const Config& c, const MissingKeywords& m) {
  // The checks below run in a fixed order, and that order fixes the wording of every expected
  // string: values first, then the keywords read. A check moved or added in between changes what
  // the tables must say.
  std::string s;
  // The blank goes only between items, so a line that changes nothing yields an empty string.
  auto add = [&s](const std::string& item) { s += (s.empty() ? "" : " ") + item; };
  // The start value here must match the one StartConfig sets, or each case would report a sysop.
  if (c.SysopName.view() != "SysOp")
    add("sysop=" + std::string(c.SysopName.view()));
  if (c.PrimaryZone != 0)
    add("zone=" + std::to_string(c.PrimaryZone));
  // The own address has to follow the primary zone. PRIMARY_ZONE 2 must set both, and a zone
  // written in ADDRESS must not land here: 2:280/1.5 leaves both at 0 and puts the 2 in
  // AddressZone.
  if (c.OwnAddress.Zone != c.PrimaryZone)
    add("own.zone differs");
  // One part other than 0 prints all three, so 280/1 shows as 280/1.0.
  if (c.OwnAddress.Net != 0 || c.OwnAddress.Node != 0 || c.OwnAddress.Point != 0) {
    add("own=" + std::to_string(c.OwnAddress.Net) + "/" +
        std::to_string(c.OwnAddress.Node) + "." + std::to_string(c.OwnAddress.Point));
  }
  if (c.AddressZone != 0)
    add("address zone=" + std::to_string(c.AddressZone));
  // Kept apart from the read flag below: ADDRESS garbage counts as read but leaves no valid
  // address.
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
  // The table expects -1 for whatever is no whole number from 0 to 86400, such as 86401, -5 or
  // 10m; 0 itself is a value of its own.
  if (c.LockWaitSeconds != kDefaultLockWaitSeconds)
    add("lock wait=" + std::to_string(c.LockWaitSeconds));
  // These flags start out true and are cleared when the keyword is met, hence the negation. A
  // value that cannot be used clears them too: PRIMARY_ZONE two gives only "read PRIMARY_ZONE".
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

// The state that Changes compares against; the fields not set here keep the defaults of Config.
Config StartConfig() {
  Config c;
  c.SysopName = Text(std::string_view("SysOp"));
  return c;
}

struct LineCase {
  std::string line;
  // The expected return value. In the table only NETMAIL and OUTBOUND lines ask for a directory
  // test, even when the value is empty; DBRIDGE stores a directory and still returns kNone.
  DirTest test;
  // What Changes must return, items in its order.
  std::string changes;
};

TEST(ApplyConfigLine, SplitsFormsAndStoresTheValue) {
  const std::string long_dir = "c:\\" + std::string(45, 'd');
  // Except for SYSOP, a value ends at the first blank after it, so a trailing "old" or "seconds"
  // is dropped. SYSOP takes the rest of the line, inner double blanks and a % included, and
  // capitalises each word.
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
    // Both objects are new for each line, since a value or a cleared flag left from the case
    // before would show up in Changes.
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
  // 3 + 42 = 45 characters, the length the two notes on a cut value must name.
  const std::string dir45 = "C:\\" + std::string(42, 'D');
  // Each pair is a line and the note expected for it, empty where nothing is to be said. The
  // keyword is quoted as typed. The tab note needs a known keyword before the tab, so FOO with a
  // tab is merely unknown. An LF inside the line is noted even behind a %, where a plain comment
  // stays silent. A value of exactly 40 characters is not cut and gets no note.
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
    // The file name and the 7 enter only here; ApplyConfigLine is given neither.
    EXPECT_EQ(ConfigNoteLine(note, "DOVRAKE.CFG", 7), c.second);
  }
}

// Here one cfg and one missing go through all the lines, so each call sees what the earlier ones
// left.
TEST(ApplyConfigLine, ALaterLineReplacesTheValueAndKeepsTheFlagCleared) {
  Config cfg = StartConfig();
  MissingKeywords missing;
  ApplyConfigLine(Text(std::string_view("NETMAIL C:\\A")), &cfg, &missing);
  ApplyConfigLine(Text(std::string_view("ADDRESS 1/2")), &cfg, &missing);
  ApplyConfigLine(Text(std::string_view("NetMail C:\\B")), &cfg, &missing);
  ApplyConfigLine(Text(std::string_view("ADDRESS 3/4")), &cfg, &missing);
  // Each keyword came twice, yet its value and its flag appear once, with the later value.
  EXPECT_EQ(Changes(cfg, missing),
            "own=3/4.0 address valid netmail=C:\\B read ADDRESS read NETMAIL");
  // A bad address does not leave the earlier one standing: 3/4 goes back to 0/0.0 and is no longer
  // valid, while ADDRESS still counts as read and the netmail directory is untouched.
  ApplyConfigLine(Text(std::string_view("ADDRESS 3/X")), &cfg, &missing);
  EXPECT_EQ(Changes(cfg, missing), "netmail=C:\\B read ADDRESS read NETMAIL");
}

}  // namespace
