// dovrake-status end to end: the messages and flow files of a node as text
// and as JSON, the node found through its configuration and drives, its exit
// statuses, and that it changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/status_run.h"
#include "support/stored_msg.h"

namespace {

// Two attaches (one sent, one whose file is gone), a short file, and a flow
// file with a file that is there and one that is not.
void SetUpNode(const TempDrive& d) {
  MakeNode(d);
  d.Write("FILES/A.ZIP", "a");
  // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
  // the F of FLAGS is one. Attribute 0x0593 has the crash bit 0x0002 set and the sent bit 0x0008
  // clear, so this message lists as CRASH and not sent.
  d.Write("NETMAIL/2.MSG", StoredMsgBytes("C:\\FILES\\A.ZIP", 104, 56, 0x0593,
                                          "\x01"
                                          "FLAGS TFS"));
  // 0x0599 has the sent bit and no crash or hold bit, and there is no FLAGS line, so the flavour
  // falls through to NORMAL and the flags column shows a dash. INTL and TOPT supply the zone and
  // point that turn 104/57 into 1:104/57.3.
  d.Write("NETMAIL/3.MSG", StoredMsgBytes("C:\\FILES\\GONE.ZIP", 104, 57, 0x0599,
                                          "\x01INTL 1:104/57 2:280/1\r\x01TOPT 3\r"));
  // Five bytes are fewer than a message header, so the entry is still listed and counted but
  // carries no decoded fields.
  d.Write("NETMAIL/4.MSG", "short");
  // The name holds net and node as four hex digits each: 0068 is 104 and 003a is 58. The h of the
  // extension gives HOLD.
  d.Write("OUT/0068003a.hlo", "^C:\\FILES\\A.ZIP\r\nC:\\FILES\\NONE.ZIP\r\n");
}

TEST(DovrakeStatus, ListsMessagesAndFlowFilesAsText) {
  TempDrive d;
  SetUpNode(d);
  const RunResult r = RunStatus(d, {});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ExpectInOrder(
      r.out,
      {
          "NetMail C:\\NETMAIL (" + d.Host("NETMAIL") + "): 3 message(s)\n",
          std::string("  2.MSG     104/56      CRASH     no     there  0x0593  TFS   ") +
              "C:\\FILES\\A.ZIP\n",
          std::string("  3.MSG     1:104/57.3  NORMAL    sent   GONE   0x0599  -     ") +
              "C:\\FILES\\GONE.ZIP\n",
          "  4.MSG     (shorter than a message header)\n",
          "Outbound C:\\OUT (" + d.Host("OUT") + "): 1 flow file(s)\n",
          "  0068003A.HLO  104/58  HOLD\n",
          "    ^C:\\FILES\\A.ZIP  (there)\n",
          "    C:\\FILES\\NONE.ZIP  (GONE)\n",
      });

  // The bound is inclusive: only numbers below 3 are skipped.
  const RunResult from = RunStatus(d, {"--from", "3"});
  EXPECT_EQ(from.out.find("2.MSG"), std::string::npos);
  EXPECT_NE(from.out.find("3.MSG"), std::string::npos);
}

TEST(DovrakeStatus, JsonForScripts) {
  TempDrive d;
  SetUpNode(d);
  const RunResult r = RunStatus(d, {"--json"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Each part is searched for on its own, so their order is not checked. The attribute is decimal
  // here: 0x0593 is 1427.
  for (const std::string& part : {
           std::string("{\"netmail\":{\"dos\":\"C:\\\\NETMAIL\",\"host\":\"") +
               d.Host("NETMAIL") + "\",\"messages\":[",
           std::string("{\"number\":2,\"complete\":true,\"to\":\"104/56\",\"flavour\":"
                       "\"CRASH\",\"attribute\":1427,\"attributes\":[\"Private\","
                       "\"Crash\",\"FileAttached\",\"KillSent\",\"Local\",\"Bit10\"],"
                       "\"sent\":false,\"flags\":\"TFS\",\"subject\":\"C:\\\\FILES\\\\A."
                       "ZIP\",\"file_exists\":true}"),
           std::string("\"sent\":true"),
           std::string("{\"number\":4,\"complete\":false}"),
           std::string(
               "\"flow_files\":[{\"name\":\"0068003A.HLO\",\"to\":\"104/58\","
               "\"flavour\":\"HOLD\",\"lines\":[{\"line\":\"^C:\\\\FILES\\\\A."
               "ZIP\",\"file_exists\":true},{\"line\":\"C:\\\\FILES\\\\NONE.ZIP\","
               "\"file_exists\":false}]}]},\"other_outbounds\":[]}\n"),
       }) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\nin\n" << r.out;
  }
}

TEST(DovrakeStatus, ChangesNothingAndSaysWhatIsMissing) {
  TempDrive d;
  SetUpNode(d);
  // Taken before the first run, so that the later comparisons cover the text and the JSON report
  // together.
  const std::vector<std::string> netmail = d.List("NETMAIL");
  const std::vector<std::string> out = d.List("OUT");
  const std::string flow = d.Read("OUT/0068003a.hlo");
  RunStatus(d, {});
  RunStatus(d, {"--json"});
  EXPECT_EQ(d.List("NETMAIL"), netmail);
  EXPECT_EQ(d.List("OUT"), out);
  EXPECT_EQ(d.Read("OUT/0068003a.hlo"), flow);

  // The configuration grows step by step, each step passing one check and failing at the next: no
  // file gives 66, no OUTBOUND gives 78, directories that do not exist give 72.
  TempDrive empty;
  EXPECT_EQ(RunStatus(empty, {}).exit_code, 66);
  empty.Write("DOVRAKE.CFG", Crlf({"NETMAIL C:\\NETMAIL"}));
  EXPECT_EQ(RunStatus(empty, {}).exit_code, 78);
  empty.Write("DOVRAKE.CFG", Crlf({"NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"}));
  const RunResult missing = RunStatus(empty, {});
  EXPECT_EQ(missing.exit_code, 72);
  // Both directories are absent, but NetMail is looked up first, so it is the one named.
  EXPECT_NE(missing.err.find("NetMail directory C:\\NETMAIL does not exist"),
            std::string::npos);
  // Options are parsed before the configuration is read, so 64 wins over the 72 this drive would
  // otherwise give.
  EXPECT_EQ(RunStatus(empty, {"--bogus"}).exit_code, 64);
}

}  // namespace
