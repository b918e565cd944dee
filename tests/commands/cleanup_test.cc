// End-to-end tests of CLEANUP: which files count as bundles, which stored
// messages keep a bundle, what is cut and in which order, and the files that
// must be left alone. The runs that stop before anything is cut:
// cleanup_stops_test.cc.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/cleanup_run.h"
#include "support/e2e.h"

namespace {

TEST(CleanupTest, FindsBundlesByDayAndDigitAndCutsThemSundayFirst) {
  TempDrive d;
  MakeNode(d);
  // Host names in an order of their own, so the output order shows the days.
  const std::vector<std::string> bundles = {
      "00000001.SA5", "00680038.SU0", "00680038.SU9", "0068003a.mo1", "FFFFFFFF.TU2",
      "00000002.WE3", "00680038.TH4", "00680038.FR5", "00000000.SA0"};
  const std::vector<std::string> others = {"00680038.SUA", "00680038.SU",  "00680038.MO",
                                           "00680038.SAT", "00680038.CLO", "00680038.XU1",
                                           "12.MSG"};
  for (const std::string& name : bundles)
    d.Write("OUT/" + name, kData);
  for (const std::string& name : others)
    d.Write("OUT/" + name, kData);

  RunResult r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(
      MaskElapsed(r.out),
      CleanupOutput(
          {"C:\\OUT\\00680038.SU0", "C:\\OUT\\00680038.SU9", "C:\\OUT\\0068003A.MO1",
           "C:\\OUT\\FFFFFFFF.TU2", "C:\\OUT\\00000002.WE3", "C:\\OUT\\00680038.TH4",
           "C:\\OUT\\00680038.FR5", "C:\\OUT\\00000000.SA0", "C:\\OUT\\00000001.SA5"}));
  for (const std::string& name : bundles) {
    EXPECT_TRUE(d.Exists("OUT/" + name)) << name;
    EXPECT_EQ(HostSize(d, "OUT/" + name), "0") << name;
  }
  for (const std::string& name : others)
    EXPECT_EQ(d.Read("OUT/" + name), kData) << name;
}

// One unsent or sent message against the bundle 00680038.SU0: only a subject
// that is exactly the bundle's path, in any case, on an unsent message keeps it.
TEST(CleanupTest, OnlyAnUnsentMessageNamingTheExactPathKeepsABundle) {
  struct Case {
    std::string subject;
    unsigned attribute;
    bool kept;
  };
  const Case cases[] = {
      {"C:\\OUT\\00680038.SU0", kUnsent, true},
      {"c:\\out\\00680038.su0", kUnsent, true},
      {"C:\\Out\\00680038.sU0", kUnsent, true},
      {"C:\\OUT\\00680038.SU0", 0x0000, true},  // no file-attach bit: still kept
      {std::string("C:\\OUT\\00680038.SU0\0C:\\X\0", 25), kUnsent, true},
      {"C:\\OUT\\00680038.SU0", kSent, false},
      {"c:\\out\\00680038.su0", 0xFFFF, false},
      {"OUT\\00680038.SU0", kUnsent, false},
      {"\\OUT\\00680038.SU0", kUnsent, false},
      {"00680038.SU0", kUnsent, false},
      {" C:\\OUT\\00680038.SU0", kUnsent, false},
      {"C:\\OUT\\00680038.SU0 ", kUnsent, false},
      {"C:\\OUT\\\\00680038.SU0", kUnsent, false},
      {"C:/OUT/00680038.SU0", kUnsent, false},
      {"C:\\OUT\\00680038.SU0 C:\\OUT\\00680038.SU1", kUnsent, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.SU0", kData);
    d.Write("NETMAIL/1.MSG", StoredMsgBytes(c.subject, 0, 0, c.attribute));

    RunResult r = RunCleanup(d);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(MaskElapsed(r.out),
              CleanupOutput(c.kept ? std::vector<std::string>{}
                                   : std::vector<std::string>{"C:\\OUT\\00680038.SU0"}));
    EXPECT_EQ(d.Read("OUT/00680038.SU0"), c.kept ? kData : "");
    EXPECT_EQ(d.Read("NETMAIL/1.MSG"), StoredMsgBytes(c.subject, 0, 0, c.attribute));
  }
}

TEST(CleanupTest, BundleIsKeptUntilItsMessageIsSentAndNeverCutTwice) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.SU0", kData);
  d.Write("OUT/00680038.MO1", kData);
  d.Write("OUT/00680038.TU2", "");  // cut by an earlier run
  d.Write("NETMAIL/1.MSG", StoredMsgBytes("C:\\OUT\\00680038.SU0", 0, 0, kUnsent));
  d.Write("NETMAIL/2.MSG", StoredMsgBytes("C:\\OUT\\00680038.SU0", 0, 0, kUnsent));

  // Two unsent messages for one bundle strike its one entry; the bundle stays.
  RunResult r = RunCleanup(d);
  EXPECT_EQ(MaskElapsed(r.out), CleanupOutput({"C:\\OUT\\00680038.MO1"}));
  EXPECT_EQ(d.Read("OUT/00680038.SU0"), kData);

  // One of them is sent now; the other still keeps the bundle.
  d.Write("NETMAIL/1.MSG", StoredMsgBytes("C:\\OUT\\00680038.SU0", 0, 0, kSent));
  r = RunCleanup(d);
  EXPECT_EQ(MaskElapsed(r.out), CleanupOutput({}));
  EXPECT_EQ(d.Read("OUT/00680038.SU0"), kData);

  d.Write("NETMAIL/2.MSG", StoredMsgBytes("C:\\OUT\\00680038.SU0", 0, 0, kSent));
  r = RunCleanup(d);
  EXPECT_EQ(MaskElapsed(r.out), CleanupOutput({"C:\\OUT\\00680038.SU0"}));

  r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskElapsed(r.out), CleanupOutput({}));
  for (const char* name : {"OUT/00680038.SU0", "OUT/00680038.MO1", "OUT/00680038.TU2"}) {
    EXPECT_EQ(HostSize(d, name), "0") << name;
  }
}

// Files under a bundle's name that cannot be opened as a regular file for
// writing stay exactly as they are, and no line names them.
TEST(CleanupTest, LeavesReadOnlyBundlesLinksAndSpecialFilesAlone) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.SU0", kData);
  d.Write("OUT/00680038.MO1", kData);
  std::filesystem::permissions(
      d.Host("OUT/00680038.MO1"),
      std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  // A link planted in the outbound directory under a bundle's name, pointing
  // at a file elsewhere on the drive and at one outside the drive.
  d.Write("KEEP/SECRET.DAT", kData);
  std::filesystem::create_symlink(d.Host("KEEP/SECRET.DAT"), d.Host("OUT/00680038.TU2"));
  d.Write("KEEP/OTHER.DAT", kData);
  std::filesystem::create_symlink("../KEEP/OTHER.DAT", d.Host("OUT/00680038.TU3"));
  d.MakeDir("OUT/00680038.WE4");
  ASSERT_EQ(mkfifo(d.Host("OUT/00680038.TH5").c_str(), 0666), 0);
  d.Write("OUT/00680038.SA6", kData);

  RunResult r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskElapsed(r.out),
            CleanupOutput({"C:\\OUT\\00680038.SU0", "C:\\OUT\\00680038.SA6"}));
  EXPECT_EQ(d.Read("OUT/00680038.MO1"), kData);
  EXPECT_EQ(d.Read("KEEP/SECRET.DAT"), kData);
  EXPECT_EQ(d.Read("KEEP/OTHER.DAT"), kData);
  EXPECT_TRUE(std::filesystem::is_symlink(d.Host("OUT/00680038.TU2")));
  EXPECT_TRUE(std::filesystem::is_symlink(d.Host("OUT/00680038.TU3")));
  EXPECT_TRUE(std::filesystem::is_directory(d.Host("OUT/00680038.WE4")));
  EXPECT_TRUE(std::filesystem::is_fifo(d.Host("OUT/00680038.TH5")));
}

// A bundle or the D'Bridge semaphore with a second name (a hard link planted
// in the outbound) is never cut: the file under the other name, here outside
// the outbound, keeps its bytes.
TEST(CleanupTest, FilesWithASecondNameAreNeverCut) {
  TempDrive d;
  MakeNode(d, Crlf({"DBRIDGE C:\\DB"}));
  d.Write("KEEP/SECRET.DAT", kData);
  d.Write("KEEP/LOG.DAT", "D'Bridge log");
  d.MakeDir("DB");
  ASSERT_EQ(link(d.Host("KEEP/SECRET.DAT").c_str(), d.Host("OUT/00680038.SU0").c_str()),
            0);
  ASSERT_EQ(link(d.Host("KEEP/LOG.DAT").c_str(), d.Host("DB/DBRIDGE.RSN").c_str()), 0);
  d.Write("OUT/00680038.MO1", kData);

  RunResult r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "Searching C:\\OUT for sent mail packets...", "",
                  "Truncating C:\\OUT\\00680038.MO1", "Creating DBRIDGE.RSN...", ""}) +
                FinishText());
  EXPECT_EQ(d.Read("KEEP/SECRET.DAT"), kData);
  EXPECT_EQ(d.Read("KEEP/LOG.DAT"), "D'Bridge log");
  EXPECT_EQ(HostSize(d, "OUT/00680038.MO1"), "0");
}

// A flow file still in the outbound (its node was busy when the conversion
// ran) wants its bundles as much as an unsent message: a line that names one,
// after the marks, in any case, keeps it; so does one behind a DOS
// end-of-file mark. A line that names it in another form does not.
TEST(CleanupTest, BundlesThatAFlowFileListsAreKept) {
  TempDrive d;
  MakeNode(d);
  for (const char* name : {"00680038.SU0", "00680038.MO1", "00680038.TU2", "00680038.WE3",
                           "00680038.TH4", "00680039.FR5"})
    d.Write(std::string("OUT/") + name, kData);
  // The flag the node was busy with when the conversion ran, stale by now.
  d.Write("OUT/00680038.BSY", "busy\r\n");
  SetAge(d.Host("OUT/00680038.BSY"), 13 * 3600);
  d.Write(
      "OUT/00680038.CLO",
      "#C:\\OUT\\00680038.SU0\r\n^c:\\out\\00680038.mo1\r\nC:\\OUT\\00680038.TU2 \r\n\x1A"
      "C:\\OUT\\00680038.WE3\n");
  d.Write("OUT/00680039.hlo", "C:\\OUT\\00680039.FR5");

  RunResult r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskElapsed(r.out),
            CleanupOutput({"C:\\OUT\\00680038.TU2", "C:\\OUT\\00680038.TH4"}));
  for (const char* kept :
       {"00680038.SU0", "00680038.MO1", "00680038.WE3", "00680039.FR5"})
    EXPECT_EQ(d.Read(std::string("OUT/") + kept), kData) << kept;
}

// A live program's busy flag in a bundle's directory (a tosser packing a
// bundle not yet named anywhere) keeps every bundle there, each with a line;
// other directories are cut, and a later run with the flag gone cuts the
// rest. A stale flag keeps nothing.
TEST(CleanupTest, ALiveBusyFlagKeepsTheBundlesOfItsDirectory) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680040.TU3", kData);
  d.Write("OUT/00680041.SA0", kData);
  d.Write("OUT/00680042.BSY", "");  // stale: older than 12 hours
  SetAge(d.Host("OUT/00680042.BSY"), 13 * 3600);
  d.Write("OUT.003/00680040.MO1", kData);
  RunResult r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(
      MaskElapsed(r.out),
      BannerText() + ReadingText("DOVRAKE.CFG") +
          Crlf({"", "Searching C:\\OUT for sent mail packets...",
                "Searching C:\\OUT.003 for sent mail packets...", "",
                "Truncating C:\\OUT\\00680040.TU3", "Truncating C:\\OUT\\00680041.SA0",
                "Truncating C:\\OUT.003\\00680040.MO1"}) +
          FinishText());

  for (const char* name :
       {"OUT/00680040.TU3", "OUT/00680041.SA0", "OUT.003/00680040.MO1"})
    d.Write(name, kData);
  d.Write("OUT/00680040.bsy", std::to_string(getpid()) + "\r\n");
  r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "Searching C:\\OUT for sent mail packets...",
                  "Searching C:\\OUT.003 for sent mail packets...", "",
                  "Busy flag 00680040.BSY held, keeping C:\\OUT\\00680040.TU3",
                  "Busy flag 00680040.BSY held, keeping C:\\OUT\\00680041.SA0",
                  "Truncating C:\\OUT.003\\00680040.MO1"}) +
                FinishText());
  EXPECT_EQ(d.Read("OUT/00680040.TU3"), kData);
  EXPECT_EQ(d.Read("OUT/00680041.SA0"), kData);

  std::remove(d.Host("OUT/00680040.bsy").c_str());
  r = RunCleanup(d);
  EXPECT_EQ(AfterReading(r), Crlf({"", "Searching C:\\OUT for sent mail packets...",
                                   "Searching C:\\OUT.003 for sent mail packets...", "",
                                   "Truncating C:\\OUT\\00680040.TU3",
                                   "Truncating C:\\OUT\\00680041.SA0"}) +
                                 FinishText());
}

// One name in two letter cases: which of the two the message attaches no
// search can tell, so neither is cut in its place.
TEST(CleanupTest, NamesakesInAnotherCaseAreBothKept) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.SU0", kData);
  d.Write("OUT/00680038.su0", kData + " too");
  d.Write("NETMAIL/1.MSG", StoredMsgBytes("C:\\OUT\\00680038.SU0", 0, 0, kUnsent));
  RunResult r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskElapsed(r.out), CleanupOutput({}));
  EXPECT_EQ(d.Read("OUT/00680038.SU0"), kData);
  EXPECT_EQ(d.Read("OUT/00680038.su0"), kData + " too");
}

// Far more bundles than a fixed list of 255 would hold, against thousands of
// messages: every bundle is kept or cut in the one run.
TEST(CleanupTest, ThousandBundlesAgainstFiveThousandMessagesInOneRunSlow) {
  TempDrive d;
  MakeNode(d);
  const char* const days[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  struct Bundle {
    int day;
    std::string name;
    bool kept;
  };
  std::vector<Bundle> bundles;
  int number = 0;
  auto add_message = [&](const std::string& subject, unsigned attribute) {
    d.Write("NETMAIL/" + std::to_string(++number) + ".MSG",
            StoredMsgBytes(subject, 0, 0, attribute));
  };
  // Names in no order of day or number; every third bundle has one or two
  // unsent messages, the others only a sent one.
  for (int i = 0; i < 1000; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "%08X.%s%d", 0x00680000 + i * 7919 % 1000,
                  days[i % 7], i % 10);
    bundles.push_back({i % 7, name, i % 3 == 0});
    d.Write(std::string("OUT/") + name, kData);
    std::string path = std::string("C:\\OUT\\") + name;
    if (i % 3 == 0) {
      std::string lower = path;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      add_message(lower, kUnsent);
      if (i % 2 == 0)
        add_message(path, kUnsent);
    } else {
      add_message(path, kSent);
    }
  }
  while (number < 5000)
    add_message("C:\\IN\\" + std::to_string(number) + ".SU0", kUnsent);

  std::vector<Bundle> order = bundles;
  std::sort(order.begin(), order.end(), [](const Bundle& a, const Bundle& b) {
    return a.day != b.day ? a.day < b.day : a.name < b.name;
  });
  std::vector<std::string> expected;
  for (const Bundle& b : order) {
    if (!b.kept)
      expected.push_back("C:\\OUT\\" + b.name);
  }

  RunResult r = RunCleanup(d);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(MaskElapsed(r.out), CleanupOutput(expected));
  for (const Bundle& b : bundles) {
    EXPECT_EQ(HostSize(d, "OUT/" + b.name), b.kept ? std::to_string(kData.size()) : "0")
        << b.name;
  }
}

}  // namespace
