// Dovrake beside a real binkd sharing its outbound: binkd's poll files
// become poll messages, a node whose flag binkd holds in a session is left
// for the next run, and binkd starts no session with a node whose flag
// Dovrake holds. binkd runs as two nodes on 127.0.0.1, each with its own
// configuration and directories under the test's drive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "interop/binkd_node.h"
#include "support/e2e.h"
#include "support/traced.h"

namespace {

// The two nodes: A is the node Dovrake works for (2:280/1, outbound C:\OUT),
// B its uplink 2:280/5.
struct Pair {
  BinkdNode a, b;
};

Pair MakePair(const TempDrive& d, const std::vector<std::string>& extra_nodes,
              const std::string& a_extra, const std::string& b_extra) {
  Pair p;
  p.a = MakeBinkdNode(d, "a", "2:280/1", d.Host("OUT"));
  p.b = MakeBinkdNode(d, "b", "2:280/5", d.Host("binkd-b/outbound"));
  WriteBinkdConfig(p.a, {&p.b}, extra_nodes, a_extra);
  WriteBinkdConfig(p.b, {&p.a}, {}, b_extra);
  return p;
}

template <typename Pred>
bool WaitFor(Pred done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class BinkdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binkd_ = FindBinkd();
    if (binkd_.empty())
      GTEST_SKIP() << "binkd is not installed (Debian package binkd)";
    MakeNode(d_);
  }
  void TearDown() override {
    for (pid_t pid : started_)
      StopBinkd(pid);
  }
  pid_t Start(const BinkdNode& n, const std::vector<std::string>& args) {
    const pid_t pid = StartBinkd(binkd_, n, args);
    started_.push_back(pid);
    return pid;
  }
  // Runs binkd to its end; its exit status.
  int RunToEnd(const BinkdNode& n, const std::vector<std::string>& args) {
    const pid_t pid = Start(n, args);
    int status = -1;
    EXPECT_TRUE(WaitExited(pid, 60, &status)) << "binkd " << args[0] << " did not end";
    started_.pop_back();
    return status;
  }

  std::string binkd_;
  TempDrive d_;
  std::vector<pid_t> started_;
};

// "binkd -P" leaves an empty flow file of its poll flavour, in the zone
// outbound or point directory of the node; each becomes one poll message.
TEST_F(BinkdTest, PollFilesBecomePollMessages) {
  Pair p = MakePair(d_, {"2:280/6", "1:234/56", "2:280/5.10"}, "", "");
  // "-n": make the poll and end, without calling (binkd then exits with 1).
  for (const char* node : {"2:280/6", "1:234/56", "2:280/5.10"})
    RunToEnd(p.a, {"-n", "-P", node});
  ASSERT_TRUE(d_.Exists("OUT/01180006.dlo"));
  ASSERT_TRUE(d_.Exists("OUT.001/00ea0038.dlo"));
  ASSERT_TRUE(d_.Exists("OUT/01180005.pnt/0000000a.dlo"));

  RunResult r = RunDovrake(d_, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r),
            Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                  "Creating DIRECT MSG attach file 1.MSG for (280/6)", "",
                  "Searching C:\\OUT\\01180005.PNT for *.?LO files...", "",
                  "Creating DIRECT MSG attach file 2.MSG for (280/5)", "",
                  "Searching C:\\OUT.001 for *.?LO files...", "",
                  "Creating DIRECT MSG attach file 3.MSG for (234/56)"}) +
                FinishText());
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d_);
  ASSERT_EQ(msgs.size(), 3u);
  for (auto& [number, m] : msgs) {
    EXPECT_EQ(m.subject, "Just POLLing around!") << number;
    EXPECT_EQ(m.attribute, 0x0581u) << number;
  }
  EXPECT_EQ(msgs[1].body, "");
  EXPECT_EQ(msgs[2].body, "\x01TOPT 10\r");
  EXPECT_EQ(msgs[3].body, "\x01INTL 1:234/56 2:280/1\r");
  EXPECT_TRUE(d_.List("OUT.001").empty());
  EXPECT_TRUE(d_.List("OUT/01180005.pnt").empty());
}

// While binkd sends to B it holds B's flag: the conversion passes the node
// over and leaves its flow file whole. binkd marks what it sent with "~" and
// keeps what B refused; the next run converts exactly that.
TEST_F(BinkdTest, NodeInASessionIsConvertedByTheNextRun) {
  Pair p = MakePair(d_, {}, "limit-rate all 20k *\n", "skip all 0 *.zip\n");
  d_.Write("FILES/slow.dat", std::string(40000, 'x'));
  d_.Write("FILES/news.zip", "news");
  d_.Write("OUT/01180005.flo",
           d_.Host("FILES/slow.dat") + "\n" + d_.Host("FILES/news.zip") + "\n");
  Start(p.b, {"-s"});
  ASSERT_TRUE(WaitListening(p.b, 20));

  const pid_t client = Start(p.a, {"-p"});
  ASSERT_TRUE(WaitFor(
      [&] {
        return d_.Exists("OUT/01180005.bsy") &&
               ReadHostFile(p.a.log()).find("sending ") != std::string::npos;
      },
      20))
      << ReadHostFile(p.a.log());
  const std::string flow_before = d_.Read("OUT/01180005.flo");
  RunResult r = RunDovrake(d_, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(AfterReading(r), Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                                   "Node 280/5 is busy, skipping 01180005.FLO"}) +
                                 FinishText());
  EXPECT_TRUE(StoredMsgsByNumber(d_).empty());

  int status = -1;
  ASSERT_TRUE(WaitExited(client, 60, &status));
  started_.erase(std::find(started_.begin(), started_.end(), client));
  EXPECT_EQ(ReadHostFile(p.b.dir + "/inbound/slow.dat").size(), 40000u);
  const std::string flow_after = d_.Read("OUT/01180005.flo");
  EXPECT_EQ(flow_after.substr(0, 1), "~") << flow_after;
  EXPECT_NE(flow_before, flow_after);

  r = RunDovrake(d_, {});
  EXPECT_EQ(AfterReading(r), Crlf({"", "Searching C:\\OUT for *.?LO files...", "",
                                   "Creating NORMAL MSG attach file 1.MSG for (280/5)"}) +
                                 FinishText());
  std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d_);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[1].subject, "C:\\FILES\\NEWS.ZIP");
  EXPECT_FALSE(d_.Exists("OUT/01180005.flo"));
}

// While the conversion holds a node's flag, binkd does not call the node:
// the poll ends without a session, and B receives nothing.
TEST_F(BinkdTest, NoSessionWhileDovrakeHoldsTheFlag) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  Pair p = MakePair(d_, {}, "", "");
  std::string flow;
  for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
    d_.Write(std::string("FILES/") + name, name);
    flow += d_.Host(std::string("FILES/") + name) + "\n";
  }
  d_.Write("OUT/01180005.flo", flow);
  Start(p.b, {"-s"});
  ASSERT_TRUE(WaitListening(p.b, 20));

  // The conversion stopped right after it names its first message: it holds
  // the node's busy flag then (its lines come once the flow file's messages
  // are named, too late to stop it by). No DOVRAKE_NAME_CASE: the flag is
  // made in the case of the flow file, which is the one binkd looks for.
  StoppedRun dovrake(d_, {}, Injection{d_.Host("NETMAIL"), "linkat", "signal=STOP", "1"});
  ASSERT_TRUE(dovrake.WaitStopped());
  EXPECT_TRUE(d_.Exists("OUT/01180005.bsy"));
  const int status = RunToEnd(p.a, {"-p", "-P", "2:280/5"});
  EXPECT_EQ(status, 0);
  dovrake.Continue();
  const RunResult r = dovrake.Finish();
  EXPECT_EQ(r.exit_code, 0);

  EXPECT_EQ(ReadHostFile(p.b.log()).find("incoming from"), std::string::npos)
      << ReadHostFile(p.b.log());
  EXPECT_TRUE(d_.List("binkd-b/inbound").empty());
  // The three lines and binkd's poll request, all made messages.
  EXPECT_EQ(StoredMsgsByNumber(d_).size(), 4u);
  EXPECT_TRUE(d_.List("OUT").empty());
}

}  // namespace
