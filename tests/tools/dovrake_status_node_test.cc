// dovrake-status on what a run converts beyond the outbound itself: the
// point directories and the zone outbounds with their flow files, host paths
// judged in both forms, the program's own warnings kept off the report, and
// --version as dovrake has it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/status_run.h"

namespace {

// A zone-2 node whose outbound has a point directory, a zone outbound of its
// own zone, one of zone 3 with a point directory, and one of zone 0.
void SetUpZonesAndPoints(const TempDrive& d, const std::string& extra = "") {
  MakeNode(d, extra);
  d.Write("FILES/A.ZIP", "a");
  d.Write("OUT/00680038.PNT/00000007.FLO", "C:\\FILES\\A.ZIP\r\n");
  d.Write("OUT.002/00680039.FLO", "C:\\FILES\\B.ZIP\r\n");
  d.Write("OUT.003/0068003A.CLO", "#C:\\FILES\\A.ZIP\r\n");
  d.Write("OUT.003/00680038.PNT/00000002.hlo", "C:\\FILES\\A.ZIP\r\n");
  d.Write("OUT.000/00680038.FLO", "C:\\FILES\\A.ZIP\r\n");
}

TEST(DovrakeStatusNode, ShowsPointDirectoriesAndZoneOutbounds) {
  TempDrive d;
  SetUpZonesAndPoints(d);
  const RunResult text = RunStatus(d, {});
  EXPECT_EQ(text.exit_code, 0) << text.err;
  ExpectInOrder(text.out,
                {
                    "Outbound C:\\OUT (" + d.Host("OUT") + "): 0 flow file(s)\n",
                    "Outbound C:\\OUT\\00680038.PNT (" + d.Host("OUT/00680038.PNT") +
                        "): 1 flow file(s)\n",
                    "  00000007.FLO  104/56.7  NORMAL\n",
                    "    C:\\FILES\\A.ZIP  (there)\n",
                    "Outbound C:\\OUT.002 (" + d.Host("OUT.002") + "): 1 flow file(s)\n",
                    "  00680039.FLO  104/57  NORMAL\n",
                    "    C:\\FILES\\B.ZIP  (GONE)\n",
                    "Outbound C:\\OUT.003 (",
                    "  0068003A.CLO  3:104/58  CRASH\n",
                    "    #C:\\FILES\\A.ZIP  (there)\n",
                    "Outbound C:\\OUT.003\\00680038.PNT (",
                    "  00000002.HLO  3:104/56.2  HOLD\n",
                });
  // Zone 0 names no node: the run leaves it alone, and says so.
  EXPECT_EQ(text.out.find("OUT.000"), std::string::npos) << text.out;
  EXPECT_NE(text.err.find("C:\\OUT.000 names no zone"), std::string::npos) << text.err;

  const RunResult json = RunStatus(d, {"--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out.find("WARNING"), std::string::npos) << json.out;
  ExpectInOrder(
      json.out,
      {"\"outbound\":{\"dos\":\"C:\\\\OUT\",\"host\":", "\"flow_files\":[]}",
       ",\"other_outbounds\":[{\"dos\":\"C:\\\\OUT\\\\00680038.PNT\"",
       std::string("\"zone\":2,\"points_of\":\"104/56\",\"flow_files\":[{\"name\":") +
           "\"00000007.FLO\",\"to\":\"104/56.7\",\"flavour\":\"NORMAL\"",
       "{\"dos\":\"C:\\\\OUT.002\"", "\"zone\":2,\"points_of\":null",
       std::string(
           "\"to\":\"3:104/58\",\"flavour\":\"CRASH\",\"lines\":[{\"line\":\"#C:") +
           "\\\\FILES\\\\A.ZIP\",\"file_exists\":true}]}",
       "\"to\":\"3:104/56.2\",\"flavour\":\"HOLD\"", "]}]}\n"});

  // OUTBOUND_ONLY: the run takes the outbound alone, and so does the report.
  TempDrive only;
  SetUpZonesAndPoints(only, Crlf({"OUTBOUND_ONLY"}));
  const RunResult alone = RunStatus(only, {});
  EXPECT_EQ(alone.exit_code, 0) << alone.err;
  EXPECT_EQ(alone.out.find("PNT"), std::string::npos) << alone.out;
  EXPECT_EQ(alone.out.find("OUT.00"), std::string::npos) << alone.out;
}

// A subject or a flow line may name its file by the host path; one that is
// neither there as a host file nor as a DOS path is gone. A line that the
// conversion keeps in its flow file says why.
TEST(DovrakeStatusNode, JudgesHostPathsAndDosPathsAlike) {
  TempDrive d;
  TempDrive elsewhere;  // on no drive of d
  MakeNode(d);
  d.Write("FILES/A.ZIP", "a");
  d.Write("FILES/A B.ZIP", "a b");
  elsewhere.Write("SPOOL/b.zip", "b");
  d.Write("NETMAIL/2.MSG", StoredMsgBytes(d.Host("FILES/A.ZIP"), 104, 56));
  d.Write("NETMAIL/3.MSG", StoredMsgBytes(d.Host("FILES/GONE.ZIP"), 104, 56));
  d.Write("NETMAIL/4.MSG", StoredMsgBytes("C:\\FILES\\A.ZIP", 104, 56));
  // Appended in turn: "^" put in front of a host path is what g++ 12 at -O3
  // takes for an overlapping copy (-Wrestrict).
  std::string flow = "^";
  flow += d.Host("FILES/A.ZIP") + "\n";
  flow += elsewhere.Host("SPOOL/b.zip") + "\n";
  flow += d.Host("FILES/NONE.ZIP") + "\n~C:\\FILES\\A.ZIP\n";
  flow += "C:\\FILES\\";
  flow += std::string(300, 'L') + "\n";
  flow += d.Host("FILES/A B.ZIP") + "\n";
  d.Write("OUT/00680038.FLO", flow);
  const RunResult r = RunStatus(d, {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectInOrder(r.out, {
                           "  2.MSG     104/56      NORMAL    no     there ",
                           "  3.MSG     104/56      NORMAL    no     GONE  ",
                           "  4.MSG     104/56      NORMAL    no     there ",
                           "    ^" + d.Host("FILES/A.ZIP") + "  (there)\n",
                           "    " + elsewhere.Host("SPOOL/b.zip") +
                               "  (there)  (kept: on no drive)\n",
                           "    " + d.Host("FILES/NONE.ZIP") + "  (GONE)\n",
                           "    ~C:\\FILES\\A.ZIP\n",  // sent already: names nothing
                           "    C:\\FILES\\" + std::string(246, 'L') +
                               "  (kept: too long for a subject)\n",
                           "    " + d.Host("FILES/A B.ZIP") +
                               "  (there)  (kept: a blank or control byte)\n",
                       });
  const RunResult json = RunStatus(d, {"--json"});
  ExpectInOrder(json.out, {"\"file_exists\":true,\"kept\":\"on no drive\"}",
                           "\"file_exists\":null,\"kept\":\"too long for a subject\"}"});
}

// A configuration file named by its host path, and directories in it given
// as host paths, are taken as the program takes them.
TEST(DovrakeStatusNode, HostPathsInAndToTheConfiguration) {
  TempDrive d;
  TempDrive etc;  // on no drive of d
  MakeNode(d);
  d.Write("OUT/00680038.FLO", "C:\\X\r\n");
  etc.Write("dovrake.cfg",
            Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL " + d.Host("NETMAIL"),
                  "OUTBOUND " + d.Host("OUT")}));
  const RunResult r = RunStatus(d, {etc.Host("dovrake.cfg")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectInOrder(r.out, {"NetMail C:\\NETMAIL (" + d.Host("NETMAIL") + "): 0 message(s)\n",
                        "Outbound C:\\OUT (" + d.Host("OUT") + "): 1 flow file(s)\n"});

  etc.MakeDir("netmail");
  etc.Write("dovrake.cfg", Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1",
                                 "NETMAIL " + etc.Host("netmail"), "OUTBOUND C:\\OUT"}));
  const RunResult off = RunStatus(d, {etc.Host("dovrake.cfg")});
  EXPECT_EQ(off.exit_code, 78);
  EXPECT_NE(off.err.find("NETMAIL " + etc.Host("netmail") + " lies on no drive"),
            std::string::npos)
      << off.err;
  EXPECT_EQ(off.out, "");
}

// Messages are numbered as the writer numbers them, and shown by name.
TEST(DovrakeStatusNode, NumbersMessagesAsTheWriterDoes) {
  TempDrive d;
  MakeNode(d);
  for (const char* name : {"007.MSG", "$1F.MSG", "ABC.MSG", "0.MSG", "12.msg"})
    d.Write(std::string("NETMAIL/") + name, StoredMsgBytes("C:\\X", 104, 56));
  const RunResult r = RunStatus(d, {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectInOrder(r.out, {": 3 message(s)\n", "  007.MSG   104/56", "  12.MSG    104/56",
                        "  $1F.MSG   104/56"});
  EXPECT_EQ(r.out.find("ABC.MSG"), std::string::npos) << r.out;
  const RunResult json = RunStatus(d, {"--json", "--from", "12"});
  ExpectInOrder(json.out, {"{\"number\":12,", "{\"number\":31,"});
  EXPECT_EQ(json.out.find("\"number\":7,"), std::string::npos) << json.out;
}

TEST(DovrakeStatusNode, VersionAsTheProgramHasIt) {
  TempDrive d;
  const RunResult status = RunStatus(d, {"--version"});
  const RunResult program = RunDovrake(d, {"--version"});
  EXPECT_EQ(status.exit_code, 0);
  ASSERT_EQ(program.out.rfind("dovrake ", 0), 0u) << program.out;
  EXPECT_EQ(status.out, "dovrake-status " + program.out.substr(8));
  EXPECT_EQ(status.err, "");
}

}  // namespace
