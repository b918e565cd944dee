// Flow files as crashmail writes them (lower-case names, LF line ends, "^"
// and a host path, the zone outbound OUT.001 and the point directory
// OUT/01180005.pnt) are converted completely, each to its node, and CLEANUP
// sees every bundle attached: for a DOS mailer with the DOS paths of the
// bundles, and for a reader on this host (MSG_READER HOST) with their host
// paths as crashmail wrote them, also where they lie on no drive.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "interop/binkd_node.h"
#include "support/e2e.h"

namespace {

std::string FindTool(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
    const std::string path = std::string(dir) + name;
    if (access(path.c_str(), X_OK) == 0)
      return path;
  }
  return std::string();
}

// Runs a program to its end with its output in log; its exit status.
int RunTool(const std::vector<std::string>& args, const std::string& log) {
  std::string cmd;
  for (const std::string& a : args)
    cmd += "'" + a + "' ";
  cmd += ">>'" + log + "' 2>&1 </dev/null";
  return std::system(cmd.c_str());
}

// The DOS path on drive C: (the drive's root) of a host path under it.
std::string DosOf(const TempDrive& d, const std::string& host) {
  std::string rest = host.substr(d.root().size());
  for (char& c : rest) {
    if (c == '/')
      c = '\\';
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return "C:" + rest;
}

void ConvertCrashmailFlowFiles(bool host_reader) {
  const std::string crashmail = FindTool("crashmail");
  const std::string crashwrite = FindTool("crashwrite");
  if (crashmail.empty() || crashwrite.empty())
    GTEST_SKIP() << "crashmail is not installed (Debian package crashmail)";

  TempDrive d;
  // For the host reader, crashmail's spool lies on no drive; the node
  // reaches it through a link.
  OffDrive spool;
  std::string out = d.Host("OUT");
  if (host_reader) {
    out = spool.dir() + "/OUT";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    ASSERT_EQ(symlink(spool.dir().c_str(), d.Host("SPOOL").c_str()), 0);
    d.MakeDir("NETMAIL");
    d.Write("DOVRAKE.CFG", Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL C:\\NETMAIL",
                                 "OUTBOUND C:\\SPOOL\\OUT", "MSG_READER HOST"}));
  } else {
    MakeNode(d);
  }
  for (const char* dir : {"cm/inbound", "cm/tmp", "cm/netmail", "cm/bad", "cm/written"})
    d.MakeDir(dir);
  d.Write("cm/text.txt", "Hello\n");
  // Every netmail is routed straight to its node and packed into a bundle
  // in the outbound; the copy packer needs nothing beyond the base system.
  std::ofstream(d.Host("cm/crashmail.prefs"))
      << "SYSOP \"Test\"\nLOGFILE \"" << d.Host("cm/crashmail.log") << "\"\nLOGLEVEL 6\n"
      << "DUPEFILE \"" << d.Host("cm/dupes") << "\" 200\nDEFAULTZONE 2\n"
      << "INBOUND \"" << d.Host("cm/inbound") << "\"\nOUTBOUND \"" << out << "\"\n"
      << "TEMPDIR \"" << d.Host("cm/tmp") << "\"\nCREATEPKTDIR \"" << d.Host("cm/tmp")
      << "\"\nPACKETDIR \"" << out << "\"\nWEEKDAYNAMING\n"
      << "PACKER \"CP\" \"/bin/cp %f %a\" \"/bin/cp %a .\" \"XX\"\n"
      << "AKA 2:280/1.0\nDOMAIN \"FidoNet\"\n"
      << "NODE 1:234/56.0 \"CP\" \"\" PACKNETMAIL\n"
      << "NODE 2:280/5.0 \"CP\" \"\" PACKNETMAIL\n"
      << "NODE 2:280/5.10 \"CP\" \"\" PACKNETMAIL\n"
      << "ROUTE \"1:*/*.*\" \"1:234/56.0\" 2:280/1.0\n"
      << "ROUTE \"2:280/5.10\" \"2:280/5.10\" 2:280/1.0\n"
      << "ROUTE \"2:*/*.*\" \"2:280/5.0\" 2:280/1.0\n"
      << "NETMAIL \"NETMAIL\" 2:280/1.0 MSG \"" << d.Host("cm/netmail") << "\"\n"
      << "AREA \"BAD\" 2:280/1.0 MSG \"" << d.Host("cm/bad") << "\"\n";
  const std::string log = d.Host("cm/output");
  for (const char* to : {"1:234/56", "2:280/5", "2:280/5.10"}) {
    ASSERT_EQ(RunTool({crashwrite, "DIR", d.Host("cm/written"), "FROMADDR", "2:280/1",
                       "TOADDR", to, "TONAME", "Sysop", "TEXT", d.Host("cm/text.txt")},
                      log),
              0);
  }
  RunTool({crashmail, "TOSSDIR", d.Host("cm/written"), "NOSECURITY", "SETTINGS",
           d.Host("cm/crashmail.prefs")},
          log);

  // What crashmail wrote: "^", the bundle's host path, LF.
  struct Flow {
    std::string rel, node, kludges;
  };
  const std::string at = host_reader ? "SPOOL/" : "";
  const Flow flows[] = {
      {at + "OUT/01180005.flo", "280/5", ""},
      {at + "OUT/01180005.pnt/0000000a.flo", "280/5", "\x01TOPT 10\r"},
      {at + "OUT.001/00ea0038.flo", "234/56", "\x01INTL 1:234/56 2:280/1\r"}};
  std::vector<std::string> bundles;
  for (const Flow& f : flows) {
    const std::string& rel = f.rel;
    const std::string bytes = d.Exists(rel) ? d.Read(rel) : "";
    ASSERT_TRUE(bytes.size() > 2 && bytes[0] == '^' && bytes.back() == '\n' &&
                bytes.find('\r') == std::string::npos)
        << rel << ": " << bytes << ReadHostFile(d.Host("cm/crashmail.log"));
    bundles.push_back(bytes.substr(1, bytes.size() - 2));
  }

  RunResult r = RunDovrake(d, {});
  EXPECT_EQ(r.exit_code, 0);
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d);
  ASSERT_EQ(msgs.size(), 3u) << r.out;
  for (std::size_t i = 0; i < std::size(flows); ++i) {
    // 1.msg stays free for a host reader.
    const StoredMsg& m = msgs[static_cast<int>(i) + (host_reader ? 2 : 1)];
    SCOPED_TRACE(flows[i].rel);
    EXPECT_EQ(m.subject, host_reader ? bundles[i] : DosOf(d, bundles[i]));
    EXPECT_EQ(std::to_string(m.dest_net) + "/" + std::to_string(m.dest_node),
              flows[i].node);
    // The zone and the point in their kludges, then the flag.
    EXPECT_EQ(m.body.substr(0, flows[i].kludges.size()), flows[i].kludges);
    EXPECT_NE(m.body.find("\x01"
                          "FLAGS KFS"),
              std::string::npos);
    EXPECT_FALSE(d.Exists(flows[i].rel));
  }

  // Every bundle is attached by an unsent message, so none is cut.
  r = RunDovrake(d, {"CLEANUP"});
  EXPECT_EQ(r.out.find("Truncating"), std::string::npos) << r.out;
  for (const std::string& bundle : bundles)
    EXPECT_GT(ReadHostFile(bundle).size(), 0u) << bundle;
}

TEST(CrashmailOutbound, FlowFilesAreConvertedCompletely) {
  ConvertCrashmailFlowFiles(false);
}

TEST(CrashmailOutbound, FlowFilesAreConvertedCompletelyForAHostReader) {
  ConvertCrashmailFlowFiles(true);
}

}  // namespace
