// CLEANUP in the outbound as Unix mailers and tossers write it: bundles in
// zone outbounds and point directories are kept while an unsent message or
// a flow file left in any of those directories names them, and cut otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

// CLEANUP looks in every outbound directory: a bundle is kept while an
// unsent message attaches it, wherever it lies, and cut otherwise.
TEST(BsoOutbound, CleanupInZoneAndPointDirectories) {
  TempDrive d;
  MakeNode(d);
  for (const char* bundle : {"OUT/01180005.su0", "OUT.001/00ea0038.mo0",
                             "OUT.001/00ea0038.tu0", "OUT/01180005.pnt/0000000a.we0"})
    d.Write(bundle, "bundle");
  d.Write("OUT.001/00ea0038.flo", "#C:\\OUT.001\\00EA0038.MO0\n");
  d.Write("OUT/01180005.pnt/0000000a.flo", "#C:\\OUT\\01180005.PNT\\0000000A.WE0\n");
  RunResult r = RunDovrake(d, {});
  ASSERT_EQ(StoredMsgsByNumber(d).size(), 2u);

  r = RunDovrake(d, {"CLEANUP"});
  EXPECT_EQ(
      AfterReading(r),
      Crlf({"", "Searching C:\\OUT for sent mail packets...",
            "Searching C:\\OUT\\01180005.PNT for sent mail packets...",
            "Searching C:\\OUT.001 for sent mail packets...", "",
            "Truncating C:\\OUT\\01180005.SU0", "Truncating C:\\OUT.001\\00EA0038.TU0"}) +
          FinishText());
  EXPECT_EQ(d.Read("OUT.001/00ea0038.mo0"), "bundle");
  EXPECT_EQ(d.Read("OUT/01180005.pnt/0000000a.we0"), "bundle");
  EXPECT_EQ(d.Read("OUT.001/00ea0038.tu0"), "");
}

// Flow files left in the zone outbounds and point directories (their nodes
// were busy at the conversion) keep the bundles they list, as the conversion would send
// them: the marks stripped, a host path as its DOS path. A line already sent keeps
// nothing.
TEST(BsoOutbound, CleanupKeepsWhatFlowFilesInEveryDirectoryList) {
  TempDrive d;
  MakeNode(d);
  for (const char* bundle :
       {"OUT/01180005.su0", "OUT.001/00ea0038.mo0", "OUT.001/00ea0038.tu0",
        "OUT.001/00ea0038.sa0", "OUT/01180005.pnt/0000000a.we0",
        "OUT/01180005.pnt/0000000a.th0"})
    d.Write(bundle, "bundle");
  d.Write("OUT.001/00ea0038.flo", "^" + d.Host("OUT.001/00ea0038.mo0") + "\n" +
                                      "-C:\\OUT.001\\00EA0038.TU0\n" + "@" +
                                      d.Host("OUT/01180005.pnt/0000000a.we0") + "\n" +
                                      "~C:\\OUT.001\\00EA0038.SA0\n");
  d.Write("OUT/01180005.pnt/0000000a.flo",
          "#" + d.Host("OUT/01180005.pnt/0000000a.th0") + "\n");

  RunResult r = RunDovrake(d, {"CLEANUP"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(
      AfterReading(r),
      Crlf({"", "Searching C:\\OUT for sent mail packets...",
            "Searching C:\\OUT\\01180005.PNT for sent mail packets...",
            "Searching C:\\OUT.001 for sent mail packets...", "",
            "Truncating C:\\OUT\\01180005.SU0", "Truncating C:\\OUT.001\\00EA0038.SA0"}) +
          FinishText());
  for (const char* kept :
       {"OUT.001/00ea0038.mo0", "OUT.001/00ea0038.tu0", "OUT/01180005.pnt/0000000a.we0",
        "OUT/01180005.pnt/0000000a.th0"})
    EXPECT_EQ(d.Read(kept), "bundle") << kept;
}

}  // namespace
