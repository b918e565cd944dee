// Who reads the messages, end to end on a temporary drive: without
// MSG_READER (or with DOS) every byte is what a DOS mailer has always been
// given; with HOST the subjects are host paths and the messages are as a
// tosser on this host reads them. One file under its two spellings. Host
// paths where a sysop types one are in host_paths_test.cc.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

// What a run leaves: its console after the banner, and every file of the
// NetMail directory by its host name, the date field masked.
struct Outcome {
  std::string out;
  std::map<std::string, std::string> netmail;
  std::vector<std::string> outbound;
};

constexpr std::size_t kDateAt = 36 + 36 + 72;

Outcome Look(const TempDrive& d, const RunResult& r) {
  Outcome o;
  o.out = AfterBanner(MaskElapsed(r.out));
  for (const std::string& name : d.List("NETMAIL")) {
    std::string bytes = d.Read("NETMAIL/" + name);
    if (bytes.size() >= kDateAt + 20)
      bytes.replace(kDateAt, 20, std::string(20, '.'));
    o.netmail[name] = bytes;
  }
  o.outbound = d.List("OUT");
  return o;
}

// The files of every case: a node whose files lie in lower case on disk.
void Files(const TempDrive& d) {
  d.Write("files/a.zip", "aaa");
  d.Write("files/b.zip", "bbb");
  d.Write("NOTE.TXT", "Hello\r\n");
  d.Write("BOMB.LST", Crlf({"BOMB_TAG HUBS", "2:280/6 Joe CRASH", "2:280/7 HOLD",
                            "2:280/8 IMMEDIATE", "3:100/1"}));
}

struct Case {
  const char* what;
  std::function<void(const TempDrive&)> setup;
  std::vector<std::string> args;
};

const Case kCases[] = {
    {"every flavour and mark",
     [](const TempDrive& d) {
       d.Write("OUT/00680038.CLO", "#C:\\FILES\\A.ZIP\r\n");
       d.Write("OUT/00680039.HLO", "^C:\\FILES\\A.ZIP\r\n");
       d.Write("OUT/0068003A.FLO", "C:\\FILES\\A.ZIP\r\nC:\\FILES\\NEW\\X.ZIP\r\n");
       d.Write("OUT/0068003B.DLO", "-C:\\FILES\\B.ZIP\r\n");
       d.Write("OUT/0068003C.ILO", "@C:\\FILES\\B.ZIP\r\n");
       d.Write("OUT/0068003D.DLO", "");
     },
     {}},
    {"SEND with a text",
     [](const TempDrive&) {},
     {"SEND", "2:280/5", "FILES\\A.ZIP", "WITH", "NOTE.TXT"}},
    {"GET", [](const TempDrive&) {}, {"GET", "2:280/5", "A.ZIP"}},
    {"POLL", [](const TempDrive&) {}, {"POLL", "2:280/5"}},
    {"BOMB", [](const TempDrive&) {}, {"BOMB", "HUBS", "C:\\FILES\\B.ZIP"}},
    {"CLEANUP",
     [](const TempDrive& d) {
       d.Write("OUT/00680038.su0", "bundle");
       d.Write("OUT/00680038.mo0", "bundle");
       d.Write("NETMAIL/5.MSG", StoredMsgBytes("C:\\OUT\\00680038.SU0", 104, 56));
     },
     {"CLEANUP"}},
};

Outcome RunCase(const Case& c, const std::string& reader_line) {
  TempDrive d;
  MakeNode(d, reader_line.empty() ? "" : Crlf({reader_line}));
  Files(d);
  c.setup(d);
  return Look(d, RunDovrake(d, c.args));
}

// Without the keyword, and with DOS in any case, every byte on the console
// and on disk is what it has always been: upper-case names from 1.MSG, bit
// 10 set, no NUL after the text, DOS paths in the subjects.
TEST(MsgReader, WithoutTheKeywordEveryByteIsAsBefore) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome plain = RunCase(c, "");
    for (const char* line : {"MSG_READER DOS", "msg_reader dos  a remark"}) {
      SCOPED_TRACE(line);
      const Outcome dos = RunCase(c, line);
      EXPECT_EQ(dos.out, plain.out);
      EXPECT_EQ(dos.netmail, plain.netmail);
      EXPECT_EQ(dos.outbound, plain.outbound);
    }
    for (const auto& [name, bytes] : plain.netmail) {
      SCOPED_TRACE(name);
      StoredMsg m;
      ASSERT_TRUE(ParseStoredMsg(bytes, &m));
      EXPECT_EQ(name.find(".MSG") + 4, name.size());
      if (name == "5.MSG")
        continue;  // the CLEANUP case's own
      EXPECT_NE(m.attribute & 0x0400u, 0u);
      EXPECT_TRUE(m.body.empty() || m.body.back() != '\0');
      EXPECT_TRUE(m.subject.empty() || m.subject[0] != '/') << m.subject;
    }
  }
  // A few of the bytes themselves.
  const Outcome flow = RunCase(kCases[0], "");
  StoredMsg m;
  ASSERT_TRUE(ParseStoredMsg(flow.netmail.at("1.MSG"), &m));
  EXPECT_EQ(m.subject, "C:\\FILES\\A.ZIP");
  EXPECT_EQ(m.attribute, 0x0593u);
  EXPECT_EQ(m.body,
            "\x01"
            "FLAGS TFS\r");
}

// With HOST the same runs give a tosser on this host what it reads: host
// paths spelled as on disk (a missing file's directories that exist too),
// lower-case names from 2.msg on, bit 10 clear, a NUL after every text, and
// the direct and immediate flavours in the FLAGS line. The console does not
// change but for the names and paths it shows.
TEST(MsgReader, HostGivesHostPathsAndWhatAHostReaderNeeds) {
  struct Expect {
    std::string name, subject_rel;  // subject_rel: under the drive root; "=" as is
    unsigned attribute;
    std::string body;
  };
  TempDrive d;
  MakeNode(d, Crlf({"MSG_READER host"}));
  Files(d);
  kCases[0].setup(d);
  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  const std::string kNul(1, '\0');
  const Expect flow[] = {
      {"2.msg", "files/a.zip", 0x0193,
       "\x01"
       "FLAGS TFS\r" +
           kNul},
      {"3.msg", "files/a.zip", 0x0391,
       "\x01"
       "FLAGS KFS\r" +
           kNul},
      {"4.msg", "files/a.zip", 0x0191, kNul},
      {"5.msg", "files/NEW/X.ZIP", 0x0191, kNul},
      {"6.msg", "files/b.zip", 0x0191,
       "\x01"
       "FLAGS DIR KFS\r" +
           kNul},
      {"7.msg", "files/b.zip", 0x0191,
       "\x01"
       "FLAGS IMM\r" +
           kNul},
      {"8.msg", "=Just POLLing around!", 0x0181,
       "\x01"
       "FLAGS DIR\r" +
           kNul},
  };
  EXPECT_EQ(d.List("NETMAIL").size(), std::size(flow));
  for (const Expect& e : flow) {
    SCOPED_TRACE(e.name);
    StoredMsg m;
    ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/" + e.name), &m));
    EXPECT_EQ(m.subject,
              e.subject_rel[0] == '=' ? e.subject_rel.substr(1) : d.Host(e.subject_rel));
    EXPECT_EQ(m.attribute, e.attribute);
    EXPECT_EQ(m.body, e.body);
  }
  EXPECT_NE(r.out.find(CreatingLine("DIRECT", 6, "104/59")), std::string::npos);
  EXPECT_TRUE(d.List("OUT").empty());

  // SEND, GET, POLL and BOMB: the attach by its host path, the rest as
  // before, every text closed by a NUL.
  r = RunDovrake(d, kCases[1].args);
  StoredMsg m;
  ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/9.msg"), &m));
  EXPECT_EQ(m.subject, d.Host("files/a.zip"));
  EXPECT_EQ(m.attribute, 0x0191u);
  EXPECT_EQ(m.body, "Hello\r" + kTearLine + kNul);
  r = RunDovrake(d, kCases[2].args);
  ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/10.msg"), &m));
  EXPECT_EQ(m.subject, "A.ZIP");
  EXPECT_EQ(m.attribute, 0x0981u);
  r = RunDovrake(d, {"POLL", "2:280/9"});
  ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/11.msg"), &m));
  EXPECT_EQ(m.body, kNul);
  r = RunDovrake(d, kCases[4].args);
  EXPECT_EQ(r.exit_code, 0);
  ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/14.msg"), &m));
  EXPECT_EQ(m.subject, d.Host("files/b.zip"));
  EXPECT_EQ(m.body,
            "\x01"
            "FLAGS IMM\r\n" +
                kTearLine + kNul);

  // DOVRAKE_NAME_CASE=upper still names them in upper case.
  RunOptions upper;
  upper.env = {{"DOVRAKE_NAME_CASE", "upper"}};
  RunDovrake(d, {"POLL", "2:280/10"}, upper);
  EXPECT_TRUE(d.Exists("NETMAIL/16.MSG"));
}

// A host path in a flow line goes as it stands, on a drive or not; a DOS
// path on a drive that does not exist names nothing a host reader opens.
TEST(MsgReader, HostPathLinesGoAsTheyStand) {
  TempDrive d;
  MakeNode(d, Crlf({"MSG_READER HOST"}));
  OffDrive off;
  const std::string far = off.Put("Far.zip");
  // A DOS path that fits a subject, whose host path does not.
  const std::string name = std::string(55, 'L');
  d.Write("FILES/" + name, "long");
  const std::string dos_long = "C:\\FILES\\" + name;
  ASSERT_LE(dos_long.size(), 71u);
  ASSERT_GT(d.Host("FILES/" + name).size(), 71u);
  d.Write("OUT/00680038.flo",
          "^" + far + "\n" + "Q:\\NOWHERE\\X.ZIP\n" + dos_long + "\n");
  RunResult r = RunDovrake(d, {});
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[2].subject, far);
  EXPECT_NE(r.out.find("*** WARNING:  File on no drive, kept in C:\\OUT\\00680038.FLO: "
                       "Q:\\NOWHERE\\X.ZIP..."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("*** WARNING:  Line too long for a subject, kept in "
                       "C:\\OUT\\00680038.FLO: " +
                       dos_long.substr(0, 32) + "..."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(d.Read("OUT/00680038.flo"), "Q:\\NOWHERE\\X.ZIP\n" + dos_long + "\n");
  // SEND stops for it as it does for a DOS path too long.
  r = RunDovrake(d, {"SEND", "2:280/5", dos_long});
  EXPECT_NE(
      r.out.find("*** ERROR:  Path too long for a subject (71 characters at most): " +
                 d.Host("FILES/" + name)),
      std::string::npos)
      << r.out;
}

// Any other value stops the run as an invalid ADDRESS does.
TEST(MsgReader, AnyOtherValueStopsTheRun) {
  TempDrive d;
  MakeNode(d, Crlf({"MSG_READER unix"}));
  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "*** ERROR in ConfigFile:  Invalid MSG_READER value UNIX",
                  "                          Expected DOS or HOST", ""}));
  EXPECT_TRUE(d.List("NETMAIL").empty());
}

// A file to send that is not there: standard error names the host path that
// was looked at, the very path the subject would have held.
TEST(MsgReader, AMissingFileToSendIsReportedByItsHostPath) {
  TempDrive d;
  MakeNode(d, Crlf({"MSG_READER HOST"}));
  d.Write("BOMB.LST", Crlf({"BOMB_TAG HUBS", "2:280/2"}));
  const std::string none = d.Host("NONE.ZIP");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"SEND", "2:280/2", "C:\\NONE.ZIP"},
        std::vector<std::string>{"BOMB", "HUBS", "C:\\NONE.ZIP"}}) {
    SCOPED_TRACE(args[0]);
    const RunResult r = RunDovrake(d, args);
    EXPECT_NE(r.err.find("dovrake: file to send " + none + ": looked for " + none +
                         ": No such file or directory\n"),
              std::string::npos)
        << r.err;
  }
}

// A message for a DOS mailer and one for a reader on this host that attach
// one file to one node are duplicates, whichever came first; and CLEANUP
// keeps a bundle that an unsent message names by its host path.
TEST(MsgReader, OneFileUnderTwoSpellings) {
  for (const bool host_first : {false, true}) {
    SCOPED_TRACE(host_first);
    TempDrive d;
    MakeNode(d);
    d.Write("files/a.zip", "aaa");
    d.Write("DOS.CFG", d.Read("DOVRAKE.CFG"));
    d.Write("HOST.CFG", d.Read("DOVRAKE.CFG") + Crlf({"MSG_READER HOST"}));
    const std::string first = host_first ? "HOST.CFG" : "DOS.CFG";
    const std::string second = host_first ? "DOS.CFG" : "HOST.CFG";
    d.Write("OUT/00680038.flo", "C:\\FILES\\A.ZIP\n");
    RunDovrake(d, {first});
    ASSERT_EQ(d.List("NETMAIL").size(), 1u);
    d.Write("OUT/00680038.flo", "c:\\files\\a.zip\n" + d.Host("files/a.zip") + "\n");
    RunResult r = RunDovrake(d, {second});
    EXPECT_NE(r.out.find("NetMail message already exists for (104/56)"),
              std::string::npos)
        << r.out;
    // For a DOS mailer the lower-case DOS line is another text; a host
    // reader is given the one host path for both.
    EXPECT_EQ(d.List("NETMAIL").size(), host_first ? 2u : 1u) << r.out;
  }

  TempDrive d;
  MakeNode(d);
  d.Write("OUT/01180005.su0", "bundle");
  d.Write("OUT/01180005.mo0", "bundle");
  d.Write("NETMAIL/1.MSG", StoredMsgBytes(d.Host("OUT/01180005.su0"), 280, 5));
  d.Write("NETMAIL/2.MSG",
          StoredMsgBytes(d.Host("OUT/../OUT/01180005.mo0"), 280, 5, 0x0599));
  // By its text this one names OUT/01180005.we0; through the link, a file
  // that does not exist. Where the two readings part, the bundle is kept.
  d.Write("OUT/01180005.we0", "bundle");
  d.MakeDir("ELSE");
  ASSERT_EQ(symlink(d.Host("ELSE").c_str(), d.Host("OUT/nl").c_str()), 0);
  d.Write("NETMAIL/3.MSG", StoredMsgBytes(d.Host("OUT/nl/../01180005.we0"), 280, 5));
  RunResult r = RunDovrake(d, {"CLEANUP"});
  EXPECT_EQ(AfterReading(r), Crlf({"", "Searching C:\\OUT for sent mail packets...", "",
                                   "Truncating C:\\OUT\\01180005.MO0"}) +
                                 FinishText());
  EXPECT_EQ(d.Read("OUT/01180005.su0"), "bundle");
  EXPECT_EQ(d.Read("OUT/01180005.we0"), "bundle");
  // Once it is sent, the bundle goes too.
  d.Write("NETMAIL/1.MSG", StoredMsgBytes(d.Host("OUT/01180005.su0"), 280, 5, 0x0599));
  RunDovrake(d, {"CLEANUP"});
  EXPECT_EQ(d.Read("OUT/01180005.su0"), "");
}

}  // namespace
