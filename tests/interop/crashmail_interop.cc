// Dovrake beside a real tosser: crashmail reads the NetMail directory that
// Dovrake writes, and Dovrake reads the messages that crashmail writes.
//
// One way: flow files of every flavour and mark, for nodes of the own zone,
// SEND, GET, POLL and BOMB for nodes of the own zone, another zone and a
// point, then `crashmail SCAN`; every file must reach its node in its zone
// with its flavour, which crashmail's outbound shows (outb for the own zone,
// outb.ZZZ for zone ZZZ in hex, NNNNnnnn.pnt/0000PPPP for a point, the
// flavour as the flow file's first letter). The other way: a message that
// crashmail tossed into the NetMail directory (with bytes left behind its
// subject's NUL and an INTL kludge) is a duplicate for its zone only, and
// CLEANUP reads crashmail's Sent bit and subjects.
//
// The suite needs /usr/bin/crashmail (and crashwrite); without them it is
// skipped with its reason (exit code 77).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrashmail = "/usr/bin/crashmail";
constexpr const char* kCrashwrite = "/usr/bin/crashwrite";

// A crashmail for the node 2:280/1 of MakeNode, with everything of its own
// under CM/ of the drive; its NetMail area is the drive's NETMAIL. Netmail
// is sent to the node it is addressed to, points included.
void MakeCrashmail(const TempDrive& d, const std::string& extra = "") {
  for (const char* dir : {"CM", "CM/outb", "CM/inb", "CM/tmp", "CM/pkt", "CM/bad"})
    d.MakeDir(dir);
  const std::string cm = d.Host("CM");
  std::string prefs = "SYSOP \"Test Sysop\"\n";
  prefs += "LOGFILE \"" + cm + "/crashmail.log\"\nLOGLEVEL 6\n";
  prefs += "DUPEFILE \"" + cm + "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 2\n";
  prefs += "INBOUND \"" + cm + "/inb\"\nOUTBOUND \"" + cm + "/outb\"\n";
  prefs += "TEMPDIR \"" + cm + "/tmp\"\nCREATEPKTDIR \"" + cm + "/pkt\"\n";
  prefs += "PACKETDIR \"" + cm + "/outb\"\nSTATSFILE \"" + cm + "/stats\"\n";
  prefs += "NODIRECTATTACH\nNOMAXOUTBOUNDZONE\n";
  prefs += "AKA 2:280/1\nDOMAIN \"fidonet\"\n";
  prefs += "ROUTE \"*:*/*.*\" \"*:*/*.*\" 2:280/1\n";
  prefs += "NETMAIL \"NETMAIL\" 2:280/1 MSG \"" + d.Host("NETMAIL") + "\"\n" + extra;
  prefs += "AREA \"BAD\" 2:280/1 MSG \"" + cm + "/bad\"\n";
  d.Write("CM/crashmail.prefs", prefs);
}

RunResult Crashmail(const TempDrive& d, const std::vector<std::string>& args) {
  RunOptions opt;
  opt.binary = kCrashmail;
  std::vector<std::string> all = {"SETTINGS", d.Host("CM/crashmail.prefs")};
  all.insert(all.end(), args.begin(), args.end());
  RunResult r = RunDovrake(d, all, opt);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  return r;
}

// Dovrake as a node beside crashmail runs it: MSG_READER HOST, so its
// messages have lower-case names and host paths.
RunResult Dovrake(const TempDrive& d, const std::vector<std::string>& args) {
  RunResult r = RunDovrake(d, args);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  return r;
}

std::string ReadFile(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

int Hex(const std::string& s) {
  return static_cast<int>(std::stoul(s, nullptr, 16));
}

// Every file in crashmail's flow files, as "zone:net/node.point flavour
// =bytes" (the bytes of the file the line names, which must exist), and
// every netmail packet, as "zone:net/node.point flavour packet".
std::multiset<std::string> Outbound(const TempDrive& d) {
  std::multiset<std::string> got;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(d.Host("CM"))) {
    if (!e.is_regular_file())
      continue;
    const fs::path p = e.path();
    const std::string ext = p.extension().string();
    if (ext.size() != 4)
      continue;
    const bool flow = ext.substr(2) == "lo";
    const bool packet = ext.substr(2) == "ut";
    if (!flow && !packet)
      continue;
    // outb[.zzz]/NNNNnnnn.xlo, or outb[.zzz]/NNNNnnnn.pnt/0000pppp.xlo
    fs::path node_dir = p.parent_path();
    int point = 0;
    std::string net_node = p.stem().string();
    if (node_dir.extension() == ".pnt") {
      point = Hex(net_node);
      net_node = node_dir.stem().string();
      node_dir = node_dir.parent_path();
    }
    const std::string outb = node_dir.filename().string();
    if (outb.rfind("outb", 0) != 0)
      continue;
    const int zone = outb == "outb" ? 2 : Hex(outb.substr(5));
    const std::string where = std::to_string(zone) + ":" +
                              std::to_string(Hex(net_node.substr(0, 4))) + "/" +
                              std::to_string(Hex(net_node.substr(4, 4))) + "." +
                              std::to_string(point) + " " + ext.substr(1, 1);
    if (packet) {
      got.insert(where + " packet");
      continue;
    }
    const std::string bytes = d.Read(p.string().substr(d.root().size() + 1));
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t end = bytes.find('\n', at);
      if (end == std::string::npos)
        end = bytes.size();
      std::string line = bytes.substr(at, end - at);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (!line.empty() && (line[0] == '#' || line[0] == '^'))
        line.erase(0, 1);
      if (!line.empty())
        got.insert(where + " " +
                   (fs::is_regular_file(line) ? "=" + ReadFile(line) : line));
      at = end + 1;
    }
  }
  return got;
}

class CrashmailInterop : public ::testing::Test {
 protected:
  // crashmail never exports 1.msg, which it takes for a high-water mark;
  // MSG_READER HOST keeps it free.
  void SetUp() override {
    MakeNode(d_, Crlf({"MSG_READER HOST"}));
    MakeCrashmail(d_);
    d_.Write("FILES/NEWS.ZIP", "zip");
    for (const char* f : {"A.SU0", "A.PKT", "A.ZIP", "B.SU0", "B.PKT", "B.ZIP", "C.SU0",
                          "C.PKT", "D.SU0", "E.PKT"})
      d_.Write(std::string("OUT/") + f, std::string("bytes of ") + f);
  }
  TempDrive d_;
};

// Flow files of every flavour and mark become messages that crashmail sends
// to the node of the flow file, in the own zone, crash as crash and hold as
// hold, each naming the very file listed. crashmail knows no direct or
// immediate flavour (it reads no FLAGS DIR or IMM): those go as normal mail.
TEST_F(CrashmailInterop, FlowFilesReachTheirNodes) {
  d_.Write("OUT/00ea0038.CLO",
           Crlf({"#C:\\OUT\\A.SU0", "^C:\\OUT\\A.PKT", "C:\\OUT\\A.ZIP"}));
  d_.Write("OUT/00ea0039.HLO",
           Crlf({"#C:\\OUT\\B.SU0", "^C:\\OUT\\B.PKT", "C:\\OUT\\B.ZIP"}));
  d_.Write("OUT/00ea003a.FLO", Crlf({"#C:\\OUT\\C.SU0", "^C:\\OUT\\C.PKT"}));
  d_.Write("OUT/00ea003b.DLO", Crlf({"#C:\\OUT\\D.SU0"}));
  d_.Write("OUT/00ea003c.ILO", Crlf({"^C:\\OUT\\E.PKT"}));
  Dovrake(d_, {});
  EXPECT_EQ(d_.List("NETMAIL").size(), 10u);
  Crashmail(d_, {"SCAN"});
  const std::multiset<std::string> want = {
      "2:234/56.0 c =bytes of A.SU0", "2:234/56.0 c =bytes of A.PKT",
      "2:234/56.0 c =bytes of A.ZIP", "2:234/57.0 h =bytes of B.SU0",
      "2:234/57.0 h =bytes of B.PKT", "2:234/57.0 h =bytes of B.ZIP",
      "2:234/58.0 f =bytes of C.SU0", "2:234/58.0 f =bytes of C.PKT",
      "2:234/59.0 f =bytes of D.SU0", "2:234/60.0 f =bytes of E.PKT",
      // The messages themselves, in packets of their flavour.
      "2:234/56.0 c packet", "2:234/57.0 h packet", "2:234/58.0 o packet",
      "2:234/59.0 o packet", "2:234/60.0 o packet"};
  EXPECT_EQ(Outbound(d_), want);
  const std::string log = d_.Read("CM/crashmail.log");
  EXPECT_NE(log.find("10 messages exported"), std::string::npos) << log;
  EXPECT_EQ(log.find(" at 0:"), std::string::npos) << log;
}

// SEND, GET, POLL and BOMB for the own zone, another zone and points: each
// message reaches its node, zone and point, and every attach names the file. Crash mail
// for a point goes to its boss node, as crashmail does with every crash message to a
// point.
TEST_F(CrashmailInterop, CommandsReachTheirZonesAndPoints) {
  Dovrake(d_, {"SEND", "2:234/56", "C:\\FILES\\NEWS.ZIP"});
  Dovrake(d_, {"SEND", "1:234/56", "C:\\FILES\\NEWS.ZIP"});
  Dovrake(d_, {"SEND", "2:280/5.7", "C:\\FILES\\NEWS.ZIP"});
  Dovrake(d_, {"SEND", "618:1/2@othernet", "C:\\FILES\\NEWS.ZIP"});
  Dovrake(d_, {"GET", "1:100/1", "FILES"});
  Dovrake(d_, {"POLL", "3:100/2"});
  Dovrake(d_, {"POLL", "2:280/5.9"});
  d_.Write("BOMB.LST",
           Crlf({"BOMB_TAG ALL", "1:500/1 Joe CRASH", "2:500/2 Ann HOLD", "2:500/3.4 Bob",
                 "3:500/4.5 Sue HOLD", "2:500/6.7 Cat crash"}));
  Dovrake(d_, {"BOMB", "ALL", "C:\\FILES\\NEWS.ZIP"});
  EXPECT_EQ(d_.List("NETMAIL").size(), 12u);
  Crashmail(d_, {"SCAN"});
  const std::multiset<std::string> want = {
      "2:234/56.0 f =zip",   "2:234/56.0 o packet", "1:234/56.0 f =zip",
      "1:234/56.0 o packet", "2:280/5.7 f =zip",    "2:280/5.7 o packet",
      "618:1/2.0 f =zip",    "618:1/2.0 o packet",  "1:100/1.0 o packet",
      "3:100/2.0 o packet",  "2:280/5.9 o packet",  "1:500/1.0 c =zip",
      "1:500/1.0 c packet",  "2:500/2.0 h =zip",    "2:500/2.0 h packet",
      "2:500/3.4 f =zip",    "2:500/3.4 o packet",  "3:500/4.5 h =zip",
      "3:500/4.5 h packet",  "2:500/6.0 c =zip",    "2:500/6.0 c packet"};
  EXPECT_EQ(Outbound(d_), want);
}

// Messages that crashmail writes: tossed netmail with bytes behind the
// subject's NUL and the zone in INTL is a duplicate for its own zone only,
// whether it names its file by the DOS path and Dovrake by the host path or
// the other way round; CLEANUP reads crashmail's subjects and the Sent bit
// that its SCAN sets, and keeps a bundle that Dovrake's unsent message names
// by its host path until crashmail has sent it.
TEST_F(CrashmailInterop, DovrakeReadsWhatCrashmailWrites) {
  MakeCrashmail(d_, "IMPORT 1:234/56\n");
  d_.Write("CM/text.txt", "Here it comes.\n");
  for (const char* subject :
       {"C:\\FILES\\NEWS.ZIP", "C:\\OUT\\00EA0039.SU1", "C:\\OUT\\00EA0039.SU2"}) {
    RunOptions opt;
    opt.binary = kCrashwrite;
    RunResult w =
        RunDovrake(d_,
                   {"DIR", d_.Host("CM/inb"), "FROMNAME", "Joe", "FROMADDR", "2:280/9",
                    "TONAME", "SysOp", "TOADDR", "1:234/56", "SUBJECT", subject, "TEXT",
                    d_.Host("CM/text.txt"), "FILEATTACH", "PKTTOADDR", "2:280/1"},
                   opt);
    ASSERT_EQ(w.exit_code, 0) << w.out;
  }
  Crashmail(d_, {"TOSS", "NOSECURITY"});
  // Tossed in the order written, from 2.msg on.
  const std::vector<std::string> tossed = d_.List("NETMAIL");
  ASSERT_EQ(tossed, (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
  StoredMsg m;
  ASSERT_TRUE(ParseStoredMsg(d_.Read("NETMAIL/2.msg"), &m));
  // crashmail leaves whatever its buffer held behind the subject's NUL.
  EXPECT_EQ(m.subject, "C:\\FILES\\NEWS.ZIP");
  EXPECT_EQ(m.body.substr(0, 23), "\x01INTL 1:234/56 2:280/9\r");
  // crashmail marks what it tosses as sent. For 2.msg and 4.msg the bit is
  // cleared, so that they stand for messages still to go.
  for (const char* name : {"2.msg", "3.msg", "4.msg"}) {
    std::string raw = d_.Read(std::string("NETMAIL/") + name);
    EXPECT_NE(raw[186] & 0x08, 0) << name;
    if (std::string(name) != "3.msg")
      raw[186] = static_cast<char>(raw[186] & ~0x08);
    d_.Write(std::string("NETMAIL/") + name, raw);
  }

  RunResult same = Dovrake(d_, {"SEND", "1:234/56", "C:\\FILES\\NEWS.ZIP"});
  EXPECT_NE(same.out.find("NetMail message already exists for (234/56)"),
            std::string::npos)
      << same.out;
  // The other way: a message that names its file by its host path, and a
  // SEND of the same file by its DOS path.
  d_.Write("FILES/OTHER.ZIP", "other");
  {
    RunOptions opt;
    opt.binary = kCrashwrite;
    RunResult w = RunDovrake(
        d_,
        {"DIR", d_.Host("CM/inb"), "FROMNAME", "Joe", "FROMADDR", "2:280/9", "TONAME",
         "SysOp", "TOADDR", "1:234/56", "SUBJECT", d_.Host("FILES/OTHER.ZIP"), "TEXT",
         d_.Host("CM/text.txt"), "FILEATTACH", "PKTTOADDR", "2:280/1"},
        opt);
    ASSERT_EQ(w.exit_code, 0) << w.out;
    Crashmail(d_, {"TOSS", "NOSECURITY"});
    ASSERT_EQ(d_.List("NETMAIL").size(), 4u);
    std::string raw = d_.Read("NETMAIL/5.msg");
    raw[186] = static_cast<char>(raw[186] & ~0x08);
    d_.Write("NETMAIL/5.msg", raw);
  }
  RunResult by_dos = Dovrake(d_, {"SEND", "1:234/56", "C:\\FILES\\OTHER.ZIP"});
  EXPECT_NE(by_dos.out.find("NetMail message already exists for (234/56)"),
            std::string::npos)
      << by_dos.out;
  RunResult other_zone = Dovrake(d_, {"SEND", "3:234/56", "C:\\FILES\\NEWS.ZIP"});
  EXPECT_NE(other_zone.out.find("Creating NORMAL MSG attach file 6.MSG for (234/56)"),
            std::string::npos)
      << other_zone.out;

  // Bundles: SU1's tossed message is sent, SU2's is not; SU0's message is
  // Dovrake's and unsent until crashmail's SCAN has sent it.
  d_.Write("OUT/00EA0038.SU0", "bundle zero");
  d_.Write("OUT/00EA0039.SU1", "bundle one");
  d_.Write("OUT/00EA0039.SU2", "bundle two");
  d_.Write("OUT/00EA0038.CLO", Crlf({"#C:\\OUT\\00EA0038.SU0"}));
  Dovrake(d_, {});
  RunResult before_scan = Dovrake(d_, {"CLEANUP"});
  EXPECT_NE(before_scan.out.find("Truncating C:\\OUT\\00EA0039.SU1"), std::string::npos);
  EXPECT_EQ(before_scan.out.find("Truncating C:\\OUT\\00EA0038.SU0"), std::string::npos);
  EXPECT_EQ(before_scan.out.find("SU2"), std::string::npos) << before_scan.out;
  Crashmail(d_, {"SCAN"});
  RunResult after_scan = Dovrake(d_, {"CLEANUP"});
  EXPECT_NE(after_scan.out.find("Truncating C:\\OUT\\00EA0038.SU0"), std::string::npos)
      << after_scan.out;
  EXPECT_EQ(after_scan.out.find("SU2"), std::string::npos) << after_scan.out;
  EXPECT_EQ(d_.Read("OUT/00EA0039.SU2"), "bundle two");
}

}  // namespace

int main(int argc, char** argv) {
  if (access(kCrashmail, X_OK) != 0 || access(kCrashwrite, X_OK) != 0) {
    std::printf("crashmail is not installed (%s): the interop suite is skipped\n",
                kCrashmail);
    return 77;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
