// The outbound as Unix mailers and tossers write it, end to end on a
// temporary drive: every mark of a flow line, poll requests, host paths in
// flow files and on the command line, zone outbounds, point directories and
// the OUTBOUND_ONLY keyword. CLEANUP there is in bso_cleanup_test.cc.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

std::string Searching(const std::string& dir) {
  return Crlf({"", "Searching " + dir + " for *.?LO files...", ""});
}

// Each mark decides the flag and what leaves the subject; "~" and "!" lines
// make nothing, and the flow file is erased once the rest are messages.
TEST(BsoOutbound, EveryMarkOfAFlowLine) {
  struct Case {
    std::string line, subject, body;  // subject "" with body "-": no message
  };
  const std::string kKfs =
      "\x01"
      "FLAGS KFS\r";
  const std::string kTfs =
      "\x01"
      "FLAGS TFS\r";
  const Case cases[] = {
      {"-C:\\OUT\\A.PKT", "C:\\OUT\\A.PKT", kKfs},
      {"@C:\\FILES\\B.ZIP", "C:\\FILES\\B.ZIP", ""},
      {"~C:\\FILES\\NEWS.ZIP", "", "-"},
      {"!a comment, as binkd writes one", "", "-"},
      {"#C:\\OUT\\C.SU0", "C:\\OUT\\C.SU0", kTfs},
      {"^C:\\OUT\\D.PKT", "C:\\OUT\\D.PKT", kKfs},
      // One mark only: what follows it is the file's name.
      {"-#E", "#E", kKfs},
      {"#-F", "-F", kTfs},
      {"@@G", "@G", ""},
      {"-~H", "~H", kKfs},
      {"~", "", "-"},
  };
  TempDrive d;
  MakeNode(d);
  std::string flow, console = Searching("C:\\OUT");
  int number = 1;
  for (const Case& c : cases) {
    flow += c.line + "\n";
    if (c.body != "-")
      console += Crlf({CreatingLine("NORMAL", number++, "104/56")});
  }
  d.Write("OUT/00680038.flo", flow);

  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r), console + FinishText());
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d);
  number = 1;
  for (const Case& c : cases) {
    if (c.body == "-")
      continue;
    SCOPED_TRACE(c.line);
    EXPECT_EQ(msgs[number].subject, c.subject);
    EXPECT_EQ(msgs[number].body, c.body);
    ++number;
  }
  EXPECT_EQ(msgs.size(), static_cast<std::size_t>(number - 1));
  EXPECT_TRUE(d.List("OUT").empty());
}

// A flow file with nothing to send asks the mailer to call the node: one
// poll message of the flow file's flavour, as POLL makes it, and the flow
// file is gone.
TEST(BsoOutbound, EmptyFlowFileIsAPollOfItsFlavour) {
  struct Case {
    const char* what;
    std::string name, bytes, word;
    unsigned attribute;
  };
  const Case cases[] = {
      {"binkd -P: zero bytes, direct", "01180005.dlo", "", "DIRECT", 0x0581},
      {"only sent and comment lines, crash", "01180005.CLO", "~C:\\X.ZIP\r\n!note\r\n",
       "CRASH", 0x0583},
      {"zero bytes, hold", "01180005.hlo", "", "HOLD", 0x0781},
      {"zero bytes, normal", "01180005.FLO", "", "NORMAL", 0x0581},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/" + c.name, c.bytes);
    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(
        AfterReading(r),
        Searching("C:\\OUT") + Crlf({CreatingLine(c.word, 1, "280/5")}) + FinishText());
    StoredMsg m = StoredMsgsByNumber(d)[1];
    EXPECT_EQ(m.subject, "Just POLLing around!");
    EXPECT_EQ(m.from, "ARCmail");
    EXPECT_EQ(m.to, "SysOp");
    EXPECT_EQ(m.attribute, c.attribute);
    EXPECT_EQ(m.body, "");
    EXPECT_TRUE(d.List("OUT").empty());

    // Polled again before the mailer called: the poll waiting is enough.
    d.Write("OUT/" + c.name, c.bytes);
    r = RunDovrake(d, {});
    EXPECT_EQ(StoredMsgsByNumber(d).size(), 1u);
    EXPECT_TRUE(d.List("OUT").empty());
  }
}

// A line that names a host file gets the DOS path of that file, on the
// drive whose root holds it; CLEANUP then sees its bundle attached. A line
// that only looks like a host path is taken as it is.
TEST(BsoOutbound, HostPathsBecomeDosPaths) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/0118f005.su0", "bundle");
  d.Write("OUT/0118f005.mo0", "other bundle");
  d.Write("srv/files/News.Zip", "news");
  d.MakeDir("srv/dir.zip");
  const std::string flow = "^" + d.Host("OUT/0118f005.su0") + "\n" + "#" +
                           d.Host("srv/files/News.Zip") + "\n" +
                           d.Host("srv/../srv/files//News.Zip") + "\n" +
                           d.Host("srv/dir.zip") + "\n" + "/OUT/NOSUCH.PKT\n";
  d.Write("OUT/0118f005.flo", flow);
  RunOptions opt;
  opt.env = {{"DOVRAKE_DRIVE_F", d.Host("srv/files")}};

  RunResult r = RunDovrake(d, {}, opt);
  EXPECT_EQ(r.exit_code, 0);
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d);
  ASSERT_EQ(msgs.size(), 4u);
  EXPECT_EQ(msgs[1].subject, "C:\\OUT\\0118F005.SU0");
  EXPECT_EQ(msgs[2].subject, "F:\\NEWS.ZIP");  // the longest root wins
  // The same file by another spelling of its path is the same message.
  EXPECT_NE(r.out.find("with F:\\NEWS.ZIP in the subject line."), std::string::npos);
  EXPECT_EQ(msgs[3].subject, d.Host("srv/dir.zip"));
  EXPECT_EQ(msgs[4].subject, "/OUT/NOSUCH.PKT");
  EXPECT_EQ(d.List("OUT"), (std::vector<std::string>{"0118f005.mo0", "0118f005.su0"}));

  r = RunDovrake(d, {"CLEANUP"}, opt);
  EXPECT_EQ(AfterReading(r), Crlf({"", "Searching C:\\OUT for sent mail packets...", "",
                                   "Truncating C:\\OUT\\0118F005.MO0"}) +
                                 FinishText());
  EXPECT_EQ(d.Read("OUT/0118f005.su0"), "bundle");
}

// A host file that no drive holds cannot be named to a DOS mailer: its line
// stays in the flow file, which keeps only such lines, with a warning on
// every run, and the other lines are sent. The subject's length is that of
// the DOS path, whatever the length of the host path.
TEST(BsoOutbound, HostFileOnNoDriveStaysInTheFlowFile) {
  TempDrive d;
  MakeNode(d);
  OffDrive off;
  const std::string far = off.Put("far.zip");
  d.Write("FILES/NEAR.ZIP", "near");
  const std::string fits = "FILES/" + std::string(62, 'E');  // C:\FILES\EEE...: 71
  const std::string deep = "FILES/" + std::string(63, 'D');  // 72
  d.Write(fits, "fits");
  d.Write(deep, "deep");
  ASSERT_GT(d.Host(fits).size(), 71u);
  const std::string flow = far + "\n" + d.Host("FILES/NEAR.ZIP") + "\n" + "^" +
                           d.Host(deep) + "\r\n" + "~" + far + "\n" + d.Host(fits) + "\n";
  d.Write("OUT/0118f005.flo", flow);

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(
        r.out.find("*** WARNING:  File on no drive, kept in C:\\OUT\\0118F005.FLO: " +
                   far.substr(0, 32) + "...\r\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("*** WARNING:  Line too long for a subject, kept in "
                         "C:\\OUT\\0118F005.FLO: ^" +
                         d.Host(deep).substr(0, 31) + "...\r\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(d.Read("OUT/0118f005.flo"), far + "\n" + "^" + d.Host(deep) + "\r\n");
  }
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d);
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[1].subject, "C:\\FILES\\NEAR.ZIP");
  EXPECT_EQ(msgs[2].subject, "C:\\FILES\\" + std::string(62, 'E'));
}

// SEND and BOMB take a host path as a shell gives it.
TEST(BsoOutbound, SendAndBombTakeHostPaths) {
  TempDrive d;
  MakeNode(d);
  d.Write("srv/fido/files/news.zip", "news");
  d.Write("BOMB.LST", Crlf({"BOMB_TAG HUBS", "2:280/6", "2:280/7"}));
  const std::string news = d.Host("srv/fido/files/news.zip");

  RunResult r = RunDovrake(d, {"SEND", "2:280/5", news});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(StoredMsgsByNumber(d)[1].subject, "C:\\SRV\\FIDO\\FILES\\NEWS.ZIP");
  r = RunDovrake(d, {"BOMB", "HUBS", news});
  EXPECT_EQ(StoredMsgsByNumber(d)[2].subject, "C:\\SRV\\FIDO\\FILES\\NEWS.ZIP");
  EXPECT_EQ(StoredMsgsByNumber(d)[3].subject, "C:\\SRV\\FIDO\\FILES\\NEWS.ZIP");

  // On no drive: a clear stop, and nothing is written.
  OffDrive off;
  const std::string far = off.Put("far.zip");
  r = RunDovrake(d, {"SEND", "2:280/5", far});
  EXPECT_EQ(AfterReading(r), Crlf({"", "*** ERROR:  File lies on no drive: " + far}));
  r = RunDovrake(d, {"BOMB", "HUBS", far});
  EXPECT_EQ(AfterReading(r), Crlf({"Reading BOMB.LST...", "", "",
                                   "*** ERROR:  File lies on no drive: " + far, ""}));
  EXPECT_EQ(StoredMsgsByNumber(d).size(), 3u);
}

// The zone outbounds beside C:\OUT and the point directories in them, each
// with its Searching line; zone 0 and names that are no zone outbound are
// left alone.
TEST(BsoOutbound, ZoneOutboundsAndPointDirectories) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/01180005.flo", "C:\\A.ZIP\n");
  d.Write("OUT/01180005.pnt/0000000a.clo", "C:\\B.ZIP\n");
  d.Write("OUT/01180005.pnt/00000000.flo", "C:\\C.ZIP\n");        // point 0: the node
  d.Write("OUT/01180005.pnt/00018000.flo", "C:\\NOPOINT.ZIP\n");  // no point
  d.Write("OUT.001/00ea0038.flo", "C:\\D.ZIP\n");
  d.Write("out.01f/00ea0038.hlo", "C:\\E.ZIP\n");
  d.Write("OUT.002/01180006.flo", "C:\\F.ZIP\n");  // the own zone
  d.Write("OUT.000/00ea0038.flo", "C:\\G.ZIP\n");
  d.Write("OUT.XYZ/00ea0038.flo", "C:\\H.ZIP\n");
  d.Write("OUT.0001/00ea0038.flo", "C:\\I.ZIP\n");
  d.Write("OUT.001/0001000a.pnt/00000001.flo", "C:\\J.ZIP\n");

  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(
      AfterReading(r),
      Crlf({"*** WARNING:  C:\\OUT.000 names no zone; its flow files are left alone."}) +
          Searching("C:\\OUT") + Crlf({CreatingLine("NORMAL", 1, "280/5")}) +
          Searching("C:\\OUT\\01180005.PNT") +
          Crlf({CreatingLine("NORMAL", 2, "280/5")}) +
          Crlf({CreatingLine("CRASH", 3, "280/5")}) +
          Crlf({"*** WARNING:  C:\\OUT\\01180005.PNT\\00018000.FLO names no point; it "
                "is left alone."}) +
          Searching("C:\\OUT.001") + Crlf({CreatingLine("NORMAL", 4, "234/56")}) +
          Searching("C:\\OUT.001\\0001000A.PNT") +
          Crlf({CreatingLine("NORMAL", 5, "1/10")}) + Searching("C:\\OUT.002") +
          Crlf({CreatingLine("NORMAL", 6, "280/6")}) + Searching("C:\\OUT.01F") +
          Crlf({CreatingLine("HOLD", 7, "234/56")}) + FinishText());
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d);
  ASSERT_EQ(msgs.size(), 7u);
  // The zone and the point reach the message text; the own zone, also from
  // OUT.002, needs no kludge.
  const std::pair<std::string, std::string> expected[] = {
      {"C:\\A.ZIP", ""},
      {"C:\\C.ZIP", ""},
      {"C:\\B.ZIP", "\x01TOPT 10\r"},
      {"C:\\D.ZIP", "\x01INTL 1:234/56 2:280/1\r"},
      {"C:\\J.ZIP", "\x01INTL 1:1/10 2:280/1\r\x01TOPT 1\r"},
      {"C:\\F.ZIP", ""},
      {"C:\\E.ZIP", "\x01INTL 31:234/56 2:280/1\r"},
  };
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(msgs[i + 1].subject, expected[i].first);
    EXPECT_EQ(msgs[i + 1].body, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(d.List("OUT"), std::vector<std::string>{"01180005.pnt"});
  EXPECT_EQ(d.List("OUT/01180005.pnt"), std::vector<std::string>{"00018000.flo"});
  EXPECT_TRUE(d.List("OUT.001").size() == 1 && d.List("out.01f").empty());
  for (const char* left :
       {"OUT.000/00ea0038.flo", "OUT.XYZ/00ea0038.flo", "OUT.0001/00ea0038.flo"}) {
    EXPECT_TRUE(d.Exists(left)) << left;
  }
}

// A point's flow file is guarded by the point's flag in its directory.
TEST(BsoOutbound, PointBusyFlagIsInThePointDirectory) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/01180005.pnt/0000000a.flo", "C:\\B.ZIP\n");
  d.Write("OUT/01180005.pnt/0000000a.bsy", "");
  d.Write("OUT/0000000a.flo", "C:\\C.ZIP\n");  // node 0/10, not the point

  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(AfterReading(r),
            Searching("C:\\OUT") + Crlf({CreatingLine("NORMAL", 1, "0/10")}) +
                Searching("C:\\OUT\\01180005.PNT") +
                Crlf({"Node 280/5.10 is busy, skipping 0000000A.FLO"}) + FinishText());
  EXPECT_TRUE(d.Exists("OUT/01180005.pnt/0000000a.flo"));

  // Thirteen hours later the flag is stale: taken over there, and given
  // back once the point is converted.
  const time_t old = time(nullptr) - time_t{13} * 3600;
  const struct timeval times[2] = {{old, 0}, {old, 0}};
  ASSERT_EQ(utimes(d.Host("OUT/01180005.pnt/0000000a.bsy").c_str(), times), 0);
  r = RunDovrake(d, {});
  EXPECT_EQ(AfterReading(r), Searching("C:\\OUT") + Searching("C:\\OUT\\01180005.PNT") +
                                 Crlf({"Taking over stale busy flag 0000000A.BSY"}) +
                                 Crlf({CreatingLine("NORMAL", 2, "280/5")}) +
                                 FinishText());
  EXPECT_TRUE(d.List("OUT/01180005.pnt").empty());
}

// OUTBOUND_ONLY leaves the zone outbounds and point directories to others,
// in the conversion and in CLEANUP.
TEST(BsoOutbound, OutboundOnlyKeepsToTheOutbound) {
  TempDrive d;
  MakeNode(d, Crlf({"OUTBOUND_ONLY"}));
  d.Write("OUT.001/00ea0038.flo", "C:\\D.ZIP\n");
  d.Write("OUT.001/00ea0038.su0", "bundle");
  d.Write("OUT/01180005.pnt/0000000a.flo", "C:\\B.ZIP\n");
  d.Write("OUT/01180005.pnt/0000000a.su0", "bundle");

  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(AfterReading(r), Searching("C:\\OUT") + FinishText());
  r = RunDovrake(d, {"CLEANUP"});
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "Searching C:\\OUT for sent mail packets...", ""}) + FinishText());
  EXPECT_EQ(d.Read("OUT.001/00ea0038.su0"), "bundle");
  EXPECT_EQ(d.Read("OUT/01180005.pnt/0000000a.su0"), "bundle");
  EXPECT_TRUE(StoredMsgsByNumber(d).empty());
}

}  // namespace
