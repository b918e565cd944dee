// Links that another user puts into a shared outbound, end to end: a point
// directory, a zone outbound, a flow file or a bundle that leads out of the
// node's tree is never followed, by the conversion or by CLEANUP, also when
// the link takes a directory's place while the run works.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/stored_msg.h"
#include "support/traced.h"

namespace {

// Another user's directory outside the drive, with files that a run led
// there would change: a bundle CLEANUP would cut, and flow files the
// conversion would erase.
class Victim {
 public:
  Victim() {
    char tmpl[] = "/tmp/dovrake-victim-XXXXXX";
    dir_ = mkdtemp(tmpl);
    for (const auto& [name, bytes] : Files())
      Put(name, bytes);
  }
  ~Victim() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Every file as it was made, and nothing more.
  bool Untouched() const {
    std::map<std::string, std::string> now;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      std::FILE* f = std::fopen(e.path().c_str(), "rb");
      std::string bytes;
      for (int c; f != nullptr && (c = std::fgetc(f)) != EOF;)
        bytes.push_back(static_cast<char>(c));
      if (f != nullptr)
        std::fclose(f);
      now[e.path().filename().string()] = bytes;
    }
    return now == Files();
  }

 private:
  static std::map<std::string, std::string> Files() {
    return {{"THESIS.MO1", "three years of work"},
            {"0000000A.MO1", "chapter one"},
            {"0000000B.DLO", "C:\\FILES\\VICTIM.ZIP\r\n"},
            {"00EA0038.FLO", "C:\\FILES\\VICTIM2.ZIP\r\n"}};
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::FILE* f = std::fopen(Path(name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string dir_;
};

void Link(const std::string& target, const std::string& at) {
  ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
}

const std::string kCleanupStart = "\r\nSearching C:\\OUT for sent mail packets...\r\n";

// Each way in, planted before the run: nothing outside the node is read,
// cut, erased or made, no message comes of it, and a directory that is a
// link gets one warning line.
TEST(OutboundTree, LinksOutOfTheNodeAreNotFollowed) {
  struct Case {
    const char* what;
    std::function<void(const TempDrive&, const Victim&)> plant;
    std::string convert_line, cleanup_line;  // "": none expected
  };
  const Case cases[] = {
      {"a point directory",
       [](const TempDrive& d, const Victim& v) {
         Link(v.dir(), d.Host("OUT/00680038.PNT"));
       },
       "*** WARNING:  C:\\OUT\\00680038.PNT is a link; it is left alone.\r\n",
       "*** WARNING:  C:\\OUT\\00680038.PNT is a link; it is left alone.\r\n"},
      {"a zone outbound",
       [](const TempDrive& d, const Victim& v) { Link(v.dir(), d.Host("OUT.001")); },
       "*** WARNING:  C:\\OUT.001 is a link; it is left alone.\r\n",
       "*** WARNING:  C:\\OUT.001 is a link; it is left alone.\r\n"},
      {"a flow file",
       [](const TempDrive& d, const Victim& v) {
         Link(v.Path("0000000B.DLO"), d.Host("OUT/00680038.FLO"));
       },
       "Node 104/56: no regular file, skipping 00680038.FLO\r\n", ""},
      {"a bundle",
       [](const TempDrive& d, const Victim& v) {
         Link(v.Path("THESIS.MO1"), d.Host("OUT/00680038.MO1"));
       },
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDrive d;
    MakeNode(d);
    Victim v;
    c.plant(d, v);

    RunResult r = RunDovrake(d, {});
    EXPECT_EQ(r.exit_code, 0);
    const std::string out = AfterReading(r);
    if (!c.convert_line.empty()) {
      EXPECT_NE(out.find(c.convert_line), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("Creating"), std::string::npos) << out;
    EXPECT_TRUE(StoredMsgsByNumber(d).empty());
    EXPECT_TRUE(v.Untouched());

    r = RunDovrake(d, {"CLEANUP"});
    const std::string cleanup = AfterReading(r);
    if (!c.cleanup_line.empty()) {
      EXPECT_EQ(cleanup.rfind(c.cleanup_line + kCleanupStart, 0), 0u) << cleanup;
    }
    EXPECT_EQ(cleanup.find("Truncating"), std::string::npos) << cleanup;
    EXPECT_TRUE(v.Untouched());
  }
}

class OutboundTreeRace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StraceUsable())
      GTEST_SKIP() << "strace cannot trace here";
    MakeNode(d_);
  }
  // The point directory moved aside and a link to the victim put in its
  // place.
  void SwapPointDirForLink() const {
    ASSERT_EQ(rename(d_.Host("OUT/00680038.PNT").c_str(), d_.Host("OUT/OLD").c_str()), 0);
    Link(v_.dir(), d_.Host("OUT/00680038.PNT"));
  }
  TempDrive d_;
  Victim v_;
};

// The conversion lists the point directory, then works in the outbound
// while the directory is made a link: the link is not followed when the
// run comes to it.
TEST_F(OutboundTreeRace, PointDirectoryMadeALinkWhileTheRunWorks) {
  d_.Write("OUT/00680038.FLO", "C:\\FILES\\A.ZIP\r\n");
  d_.Write("OUT/00680038.PNT/0000000B.FLO", "C:\\FILES\\B.ZIP\r\n");
  bool stopped = false;
  const RunResult r = RunStoppedAt(
      d_, {}, {d_.Host("NETMAIL"), "fsync", "signal=STOP", "1"},
      [&] { SwapPointDirForLink(); }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                  CreatingLine("NORMAL", 1, "104/56"), "",
                  "Searching C:\\OUT\\00680038.PNT for *.?LO files...", "",
                  "*** WARNING:  C:\\OUT\\00680038.PNT is a link; it is left alone."}) +
                FinishText());
  EXPECT_EQ(StoredMsgsByNumber(d_).size(), 1u);
  EXPECT_TRUE(v_.Untouched());
  EXPECT_EQ(d_.List("OUT/OLD"), std::vector<std::string>{"0000000B.FLO"});
}

// CLEANUP collects a point directory's bundle, and the directory is made a
// link to one that holds a file of the same name before anything is cut:
// that file is not cut, and the warning comes once.
TEST_F(OutboundTreeRace, PointDirectoryMadeALinkBeforeBundlesAreCut) {
  d_.Write("OUT/00680038.PNT/0000000A.MO1", "bundle");
  d_.Write("NETMAIL/1.MSG", StoredMsgBytes("C:\\OTHER.ZIP", 104, 56));
  bool stopped = false;
  const RunResult r = RunStoppedAt(
      d_, {"CLEANUP"}, {d_.Host("NETMAIL/1.MSG"), "read", "signal=STOP", "1"},
      [&] { SwapPointDirForLink(); }, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "Searching C:\\OUT for sent mail packets...",
                  "Searching C:\\OUT\\00680038.PNT for sent mail packets...", "",
                  "*** WARNING:  C:\\OUT\\00680038.PNT is a link; it is left alone."}) +
                FinishText());
  EXPECT_TRUE(v_.Untouched());
  EXPECT_EQ(d_.Read("OUT/OLD/0000000A.MO1"), "bundle");
}

}  // namespace
