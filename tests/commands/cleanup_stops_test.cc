// End-to-end tests of CLEANUP's stops: a flow file, the NetMail directory or
// a message that cannot be read ends the run with the run-time error report
// before any bundle is cut.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "support/cleanup_run.h"
#include "support/e2e.h"
#include "support/traced.h"

namespace {

// A flow file that cannot be read safely (a link, a FIFO or a device under
// its name) may list bundles that a mailer still sends: nothing is cut, and
// the run stops.
TEST(CleanupTest, UnreadableFlowFileStopsTheRunBeforeAnythingIsCut) {
  const std::vector<std::pair<const char*, std::function<void(const TempDrive&)>>> cases =
      {
          {"a link to a flow file",
           [](const TempDrive& d) {
             d.Write("KEEP/LIST.FLO", "C:\\OUT\\00680038.SU0\r\n");
             std::filesystem::create_symlink(d.Host("KEEP/LIST.FLO"),
                                             d.Host("OUT/00680038.FLO"));
           }},
          {"a FIFO",
           [](const TempDrive& d) {
             ASSERT_EQ(mkfifo(d.Host("OUT/00680038.FLO").c_str(), 0644), 0);
           }},
          {"a link to a FIFO",
           [](const TempDrive& d) {
             ASSERT_EQ(mkfifo(d.Host("KEEP.FLO").c_str(), 0644), 0);
             std::filesystem::create_symlink(d.Host("KEEP.FLO"),
                                             d.Host("OUT/00680038.CLO"));
           }},
          {"a link to a device",
           [](const TempDrive& d) {
             std::filesystem::create_symlink("/dev/null", d.Host("OUT/00680038.HLO"));
           }},
      };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.SU0", kData);
    c.second(d);
    RunResult r = RunCleanup(d);
    EXPECT_EQ(r.exit_code, 5);
    const std::string start =
        Crlf({"", "Searching C:\\OUT for sent mail packets...", ""}) +
        "Runtime error 005 at ";
    EXPECT_EQ(AfterReading(r).substr(0, start.size()), start);
    EXPECT_EQ(d.Read("OUT/00680038.SU0"), kData);
  }
}

// A NetMail directory that cannot be read is no empty one: the run stops with
// the run-time error report before anything is cut. (Root reads any
// directory, so the failure is injected into every read of its entries.)
TEST(CleanupTest, UnreadableNetMailStopsTheRunBeforeAnythingIsCut) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.SU0", kData);
  d.Write("NETMAIL/1.MSG", StoredMsgBytes("C:\\OUT\\00680038.SU0", 0, 0, kUnsent));
  RunResult r =
      RunInjected(d, {"CLEANUP"}, {d.Host("NETMAIL"), "getdents64", "error=EIO", ""});
  EXPECT_EQ(r.exit_code, 5);
  const std::string start = Crlf({"", "Searching C:\\OUT for sent mail packets...", ""}) +
                            "Runtime error 005 at ";
  EXPECT_EQ(AfterReading(r).substr(0, start.size()), start);
  EXPECT_EQ(d.Read("OUT/00680038.SU0"), kData);
}

// A message file that cannot be opened or holds no whole header stops the run
// with the run-time error report before any bundle is cut, also when there is
// no bundle at all.
TEST(CleanupTest, UnreadableMessageStopsTheRunBeforeAnythingIsCut) {
  struct Case {
    const char* what;
    bool read_only;
    std::size_t length;
    bool with_bundles;
    int error;
  };
  const Case cases[] = {
      {"read-only message", true, 190, true, 103},
      {"short message", false, 189, true, 100},
      {"empty message", false, 0, true, 100},
      {"short message, no bundles", false, 100, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    if (c.with_bundles) {
      d.Write("OUT/00680038.SU0", kData);
      d.Write("OUT/00680038.SA9", kData);
    }
    d.Write("NETMAIL/1.MSG", StoredMsgBytes("C:\\OUT\\X.SU1", 0, 0, kUnsent));
    const std::string bad =
        StoredMsgBytes("C:\\OUT\\00680038.SU0", 0, 0, kSent).substr(0, c.length);
    d.Write("NETMAIL/2.MSG", bad);
    d.Write("NETMAIL/3.MSG", StoredMsgBytes("C:\\OUT\\X.SU2", 0, 0, kUnsent));
    if (c.read_only) {
      std::filesystem::permissions(d.Host("NETMAIL/2.MSG"),
                                   std::filesystem::perms::owner_read);
    }

    RunResult r = RunCleanup(d);
    EXPECT_EQ(r.exit_code, c.error);
    const std::string start =
        CleanupOutput({}).substr(0, CleanupOutput({}).size() - FinishText().size());
    ASSERT_EQ(r.out.substr(0, start.size()), start);
    const std::string report = "Runtime error " + std::to_string(c.error) + " at ";
    EXPECT_EQ(r.out.substr(start.size(), report.size()), report);
    EXPECT_EQ(r.out.find("Truncating"), std::string::npos);
    EXPECT_EQ(r.out.find("Elapsed"), std::string::npos);
    if (c.with_bundles) {
      EXPECT_EQ(d.Read("OUT/00680038.SU0"), kData);
      EXPECT_EQ(d.Read("OUT/00680038.SA9"), kData);
    }
    EXPECT_EQ(d.Read("NETMAIL/2.MSG"), bad);
  }
}

// Of several message files that cannot be read, the one first in directory
// order (the byte order of the names) is the one reported, whatever order
// the host lists them in.
TEST(CleanupTest, FirstUnreadableMessageInDirectoryOrderIsReported) {
  struct Case {
    const char* read_only;
    const char* short_one;
    int error;
  } cases[] = {
      {"9.MSG", "10.MSG", 100},
      {"1.MSG", "2.MSG", 103},
      {"20.MSG", "100.MSG", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read_only);
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.SU0", kData);
    for (int i = 1; i <= 40; ++i)
      d.Write("NETMAIL/" + std::to_string(i) + "0.MSG",
              StoredMsgBytes("C:\\OUT\\X.SU1", 0, 0, kUnsent));
    d.Write(std::string("NETMAIL/") + c.read_only,
            StoredMsgBytes("C:\\OUT\\X.SU2", 0, 0, kUnsent));
    std::filesystem::permissions(d.Host(std::string("NETMAIL/") + c.read_only),
                                 std::filesystem::perms::owner_read);
    d.Write(std::string("NETMAIL/") + c.short_one, std::string(50, 'x'));
    const RunResult r = RunCleanup(d);
    EXPECT_EQ(r.exit_code, c.error);
    EXPECT_NE(r.out.find("Runtime error " + std::to_string(c.error) + " at "),
              std::string::npos)
        << r.out;
    EXPECT_EQ(d.Read("OUT/00680038.SU0"), kData);
  }
}

}  // namespace
