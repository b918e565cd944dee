// Host paths end to end on a temporary drive: where a sysop types one (the
// configuration's directories, SEND and BOMB), and host paths in flow files
// judged by the file the kernel opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

std::string UpperAscii(std::string s) {
  for (char& c : s)
    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return s;
}

// The configuration file and the NETMAIL, OUTBOUND and DBRIDGE directories
// by their host paths, whatever the drives; a directory on no drive stops
// the run with the setting that would put it on one.
TEST(LinuxPaths, ConfigurationByHostPaths) {
  TempDrive d;
  d.MakeDir("srv/NetMail");
  d.MakeDir("srv/out");
  d.MakeDir("srv/db");
  d.Write(
      "etc/fido/dovrake.cfg",
      Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL " + d.Host("srv/NetMail"),
            "OUTBOUND " + d.Host("srv/out") + " remark", "DBRIDGE " + d.Host("srv/db")}));
  d.Write("srv/out/00680038.flo", "C:\\SRV\\OUT\\X.PKT\n");
  const std::string cfg = d.Host("etc/fido/dovrake.cfg");
  RunResult r = RunDovrake(d, {cfg});
  EXPECT_EQ(r.exit_code, 0);
  // Shown upper-cased, as every configuration path is.
  const std::string shown = UpperAscii(cfg);
  EXPECT_EQ(AfterReading(r, shown),
            Crlf({"", "Searching C:\\SRV\\OUT for *.?LO files...", "",
                  CreatingLine("NORMAL", 1, "104/56"), "Creating DBRIDGE.RSN...", ""}) +
                FinishText());
  EXPECT_EQ(d.List("srv/NetMail"), std::vector<std::string>{"1.MSG"});
  EXPECT_TRUE(d.Exists("srv/db/DBRIDGE.RSN"));

  OffDrive off;
  d.Write("etc/fido/dovrake.cfg",
          Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL " + off.dir(),
                "OUTBOUND C:\\SRV\\OUT"}));
  r = RunDovrake(d, {cfg});
  EXPECT_EQ(AfterReading(r, shown),
            Crlf({"",
                  "*** ERROR in ConfigFile:  NETMAIL " + off.dir() +
                      " lies on no drive; set DOVRAKE_DRIVE_D=" + off.dir(),
                  ""}));
}

// SEND and BOMB take a relative path written with "/" from the working
// directory, as a host path; one without "/" is a DOS path, as before. A
// path with a blank or a control byte stops the run.
TEST(LinuxPaths, SendTakesRelativeHostPaths) {
  TempDrive d;
  MakeNode(d);
  d.Write("MAIL/files/info.txt", "info");
  d.Write("MAIL/INFO.TXT", "info");
  d.Write("pub/x.zip", "x");
  d.Write("MY DIR/X.ZIP", "blank");
  d.Write("MAIL/files/a\x7f.txt", "delete");
  d.Write("DOVRAKE.CFG", d.Read("DOVRAKE.CFG"));
  RunOptions in_mail;
  in_mail.cwd = "MAIL";
  struct Send {
    std::string file, subject;
  } cases[] = {
      {"files/info.txt", "C:\\MAIL\\FILES\\INFO.TXT"},
      {"../pub/x.zip", "C:\\PUB\\X.ZIP"},
      {"INFO.TXT", "C:\\MAIL\\INFO.TXT"},
  };
  int node = 5;
  for (const Send& c : cases) {
    SCOPED_TRACE(c.file);
    RunResult r = RunDovrake(
        d, {d.Host("DOVRAKE.CFG"), "SEND", "2:280/" + std::to_string(node++), c.file},
        in_mail);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(StoredMsgsByNumber(d)[node - 5].subject, c.subject);
  }
  d.Write("DOVRAKE.CFG", d.Read("DOVRAKE.CFG") + Crlf({"MSG_READER HOST"}));
  RunResult r = RunDovrake(
      d, {d.Host("DOVRAKE.CFG"), "SEND", "2:280/9", "./../pub/x.zip"}, in_mail);
  EXPECT_EQ(StoredMsgsByNumber(d)[4].subject, d.Host("pub/x.zip"));

  // A blank can come only from the directory; DEL passes as a character.
  RunOptions in_blank;
  in_blank.cwd = "MY DIR";
  r = RunDovrake(d, {d.Host("DOVRAKE.CFG"), "SEND", "2:280/9", "X.ZIP"}, in_blank);
  EXPECT_NE(r.out.find("\r\n*** ERROR:  Blank or control character in the path of the "
                       "file to send: " +
                       d.Host("MY DIR/X.ZIP") + "\r\n\r\n"),
            std::string::npos)
      << r.out;
  d.Write("BOMB.LST", Crlf({"BOMB_TAG ANY", "2:280/9"}));
  r = RunDovrake(d, {d.Host("DOVRAKE.CFG"), "BOMB", "ANY", "MAIL/files/a\x7f.txt"});
  EXPECT_NE(r.out.find("*** ERROR:  Blank or control character in the path of the "
                       "file to send: " +
                       d.Host("MAIL/files") + "/a\\x7f.txt\r\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(StoredMsgsByNumber(d).size(), 4u);
}

// A host path is judged by the file the kernel opens; a line longer than a
// text is never cut to another file's name; a path that a mailer would read
// as two names or as control text is kept, with a warning that shows it
// safely. The lines that are sound are sent, and a DOS line goes as the
// sysop wrote it, blanks and all.
TEST(HostPathsThatLie, AreKeptOrSentAsTheKernelSeesThem) {
  TempDrive d;
  MakeNode(d);
  d.MakeDir("FILES/NODELIST");
  d.Write("FILES/NODELIST.Z52", "meant");
  d.Write("OUT/NODELIST.Z52", "another");
  ASSERT_EQ(symlink(d.Host("FILES/NODELIST").c_str(), d.Host("OUT/NL").c_str()), 0);
  // A line of more than 255 characters whose first 255 name a file that a
  // drive holds under a short DOS path.
  const std::string deep = "D/" + std::string(120, 'd') + "/" + std::string(120, 'e');
  d.MakeDir(deep);
  const std::string line = d.Host(deep) + "/" + std::string(60, 'n');
  ASSERT_GT(line.size(), 255u);
  d.Write(line.substr(0, 255).substr(d.root().size() + 1), "cut");
  d.Write("files/a b.zip", "blank");

  const std::string flow = "#" + d.Host("OUT/NL/../NODELIST.Z52") + "\n" + line + "\n" +
                           "C:\\FILES\\A B.ZIP\n" + " C:\\FILES\\A.ZIP\n" + "A\tB\n" +
                           "C:\\\x1b[2J.ZIP\n" + d.Host("files/a b.zip") + "\n";
  d.Write("OUT/00680038.flo", flow);
  RunOptions opt;
  opt.env = {{"DOVRAKE_DRIVE_F", d.Host(deep)}};
  RunResult r = RunDovrake(d, {}, opt);
  EXPECT_EQ(r.exit_code, 0);
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d);
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(msgs[1].subject, "C:\\FILES\\NODELIST.Z52");
  EXPECT_EQ(msgs[1].body,
            "\x01"
            "FLAGS TFS\r");
  EXPECT_EQ(msgs[2].subject, "C:\\FILES\\A B.ZIP");
  EXPECT_EQ(msgs[3].subject, " C:\\FILES\\A.ZIP");
  EXPECT_EQ(msgs[4].subject, "A\tB");
  EXPECT_EQ(msgs[5].subject, "C:\\\x1b[2J.ZIP");
  const std::string in = "kept in C:\\OUT\\00680038.FLO: ";
  const std::string not_plain =
      "*** WARNING:  Blank or control character in the path, " + in;
  for (const std::string& warning :
       {"*** WARNING:  Line too long for a subject, " + in + line.substr(0, 32) + "...",
        not_plain + d.Host("files/a b.zip").substr(0, 32) + "..."})
    EXPECT_NE(r.out.find(warning + "\r\n"), std::string::npos) << warning << "\n"
                                                               << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(d.Read("OUT/00680038.flo"), line + "\n" + d.Host("files/a b.zip") + "\n");
}

}  // namespace
