// dovrake-status on a node that others write to: control bytes from remote
// nodes kept off the terminal, links planted to lead it out of the node or
// into a read that never ends, and a message file far larger than a header.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/status_run.h"

namespace {

// No byte of out but printable ASCII and LF.
void ExpectNoControls(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F))
        << "byte " << static_cast<int>(c) << " at " << i << " in\n"
        << out;
  }
}

TEST(DovrakeStatusHostile, ControlBytesAreShownEscaped) {
  TempDrive d;
  MakeNode(d);
  // A title set, the screen cleared, the bell, and CSI as one byte.
  d.Write("NETMAIL/2.MSG",
          StoredMsgBytes("C:\\FILES\\\x1b]0;owned\x07X.ZIP\x9b", 104, 56, 0x0591,
                         "\x01INTL 2:104/56\x1b[2J 2:280/1\r\x01"
                         "FLAGS TFS\x1b[2J\r"));
  // The bytes after a NUL in a flow line, and a name with a control byte.
  d.Write("OUT/00680038.FLO", std::string("C:\\FILES\\A.ZIP\0\x1b[2Jrm\r\n", 23));
  d.Write(
      "OUT/0068\x1b"
      "038.FLO",
      "C:\\X\r\n");
  const RunResult r = RunStatus(d, {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectNoControls(r.out);
  for (const std::string& part : {
           std::string("TFS\\x1b[2J C:\\FILES\\\\x1b]0;owned\\x07X.ZIP\\x9b\n"),
           std::string("    C:\\FILES\\A.ZIP\\x00\\x1b[2Jrm  (GONE)\n"),
           std::string("  0068\\x1b038.FLO  104/56  NORMAL\n"),
       }) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\nin\n" << r.out;
  }
  const RunResult json = RunStatus(d, {"--json"});
  ExpectNoControls(json.out);
  EXPECT_NE(json.out.find("\"line\":\"C:\\\\FILES\\\\A.ZIP\\u0000\\u001b[2Jrm\""),
            std::string::npos)
      << json.out;
}

// What a link at a name of the node points to is never read, in a flow file,
// a point directory, a zone outbound, or a stored message.
TEST(DovrakeStatusHostile, LinksOutOfTheNodeAreNotFollowed) {
  TempDrive d;
  TempDrive victim;
  MakeNode(d);
  victim.Write("secret.txt", "SECRET-LINE\r\n");
  chmod(victim.Host("secret.txt").c_str(), 0600);
  victim.Write("thesis/0000000B.DLO", "SECRET-POINT\r\n");
  victim.Write("zone/00680038.FLO", "SECRET-ZONE\r\n");
  victim.Write("msg", StoredMsgBytes("SECRET-MSG", 104, 56));
  d.Write("OUT/00680039.FLO", "C:\\FILES\\A.ZIP\r\n");
  ASSERT_EQ(
      symlink(victim.Host("secret.txt").c_str(), d.Host("OUT/00680038.FLO").c_str()), 0);
  ASSERT_EQ(symlink(victim.Host("thesis").c_str(), d.Host("OUT/00680038.PNT").c_str()),
            0);
  ASSERT_EQ(symlink(victim.Host("zone").c_str(), d.Host("OUT.005").c_str()), 0);
  ASSERT_EQ(symlink(victim.Host("msg").c_str(), d.Host("NETMAIL/3.MSG").c_str()), 0);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
    const RunResult r = RunStatus(d, args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find("SECRET"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("00680039.FLO"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("C:\\OUT\\00680038.PNT"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("C:\\OUT.005"), std::string::npos) << r.err;
  }
  const RunResult text = RunStatus(d, {});
  EXPECT_NE(text.out.find("  3.MSG     (not read: a link)\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  00680038.FLO  104/56  NORMAL  (not read: a link)\n"),
            std::string::npos)
      << text.out;
  const RunResult json = RunStatus(d, {"--json"});
  EXPECT_NE(json.out.find("{\"number\":3,\"complete\":false,\"readable\":false}"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"name\":\"00680038.FLO\",\"to\":\"104/56\",\"flavour\":"
                          "\"NORMAL\",\"readable\":false,\"lines\":[]}"),
            std::string::npos)
      << json.out;
}

// A link to a file whose read waits for ever, and FIFOs under the names of
// a message and a flow file: the report is made all the same.
TEST(DovrakeStatusHostile, NothingItOpensCanMakeItWait) {
  TempDrive d;
  MakeNode(d);
  ASSERT_EQ(mkfifo(d.Host("NETMAIL/4.MSG").c_str(), 0666), 0);
  ASSERT_EQ(mkfifo(d.Host("OUT/00680038.FLO").c_str(), 0666), 0);
  const bool kmsg = access("/proc/kmsg", F_OK) == 0;
  if (kmsg) {
    ASSERT_EQ(symlink("/proc/kmsg", d.Host("NETMAIL/2.MSG").c_str()), 0);
  }
  const RunResult r = RunStatus(d, {});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  if (kmsg) {
    EXPECT_NE(r.out.find("  2.MSG     (not read: a link)\n"), std::string::npos) << r.out;
  }
}

// A sparse message of 3 GB: its header and kludge lines are read, no more,
// so the report is made within a limit far below the file's size.
TEST(DovrakeStatusHostile, HugeMessageIsReadOnlyAsFarAsItsKludges) {
  TempDrive d;
  MakeNode(d);
  d.Write("NETMAIL/5.MSG", StoredMsgBytes("C:\\FILES\\A.ZIP", 104, 56, 0x0593,
                                          "\x01"
                                          "FLAGS KFS\r"));
  ASSERT_EQ(truncate(d.Host("NETMAIL/5.MSG").c_str(), 3LL << 30), 0);
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;  // the sanitizer's shadow memory needs more
#else
  const std::string limit = "ulimit -v 262144";
#endif
  const RunResult r = RunStatus(d, {}, limit);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("  5.MSG     104/56      CRASH     no     GONE   0x0593  KFS   "
                       "C:\\FILES\\A.ZIP\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
