// Conversion runs killed or broken off part way: run again, they end with
// exactly one message per flow-file line, across the batches in which a
// long flow file's messages are named.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

#include "support/convert_fixture.h"
#include "support/e2e.h"

namespace {

// Killed (or broken off with Ctrl-Break, or with any other signal that ends
// a process) at several points and run again, the conversion ends with
// exactly one message per line and no flow file or busy flag left; only
// SIGKILL leaves the run's busy flag. The lines come out a batch at a time,
// so each stop falls after a batch is named: the flow files are long enough
// that a batch ends inside one, and many enough that every stop finds work.
TEST_F(ConvertFlowFilesTest, KilledRunsLoseAndDoubleNothingSlow) {
  constexpr int kFiles = 16, kLines = 300;
  const char* extensions[] = {".CLO", ".FLO", ".HLO"};
  for (int f = 0; f < kFiles; ++f) {
    std::string flow;
    for (int i = 0; i < kLines; ++i) {
      flow += "^C:\\FILES\\F" + std::to_string(f) + "_" + std::to_string(i) + ".ZIP\r\n";
    }
    char name[16];
    std::snprintf(name, sizeof name, "%08X", 0x10000 + f + 1);
    d_.Write(std::string("OUT/") + name + extensions[f % 3], flow);
  }

  const struct {
    int creating, sig;
  } stops[] = {{0, SIGKILL},  {1, SIGKILL},   {60, SIGKILL}, {20, SIGINT},
               {40, SIGKILL}, {100, SIGKILL}, {3, SIGTERM},  {5, SIGHUP},
               {7, SIGQUIT},  {9, SIGUSR1},   {11, SIGUSR2}, {13, SIGALRM}};
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.creating);
    RunOptions opt;
    opt.stop_after_creating = stop.creating;
    opt.stop_signal = stop.sig;
    const RunResult stopped = Run(opt);
    const int pid = stopped.pid;
    for (const std::string& name : d_.List("OUT")) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".BSY") {
        // Only a killed run leaves its flag, and the flag names it.
        EXPECT_EQ(stop.sig, SIGKILL);
        EXPECT_EQ(d_.Read("OUT/" + name), std::to_string(pid) + "\r\n");
      }
    }
    if (stop.sig != SIGKILL) {
      EXPECT_EQ(stopped.exit_code, 255) << stopped.term_signal;
    }
  }
  RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(d_.List("OUT").empty());

  std::map<std::string, int> count;
  std::map<int, StoredMsg> msgs = Messages();
  for (const auto& [n, m] : msgs) {
    ++count[m.subject + " to " + std::to_string(m.dest_net) + "/" +
            std::to_string(m.dest_node)];
  }
  EXPECT_EQ(msgs.size(), static_cast<std::size_t>(kFiles * kLines));
  for (int f = 0; f < kFiles; ++f) {
    for (int i = 0; i < kLines; ++i) {
      const std::string key = "C:\\FILES\\F" + std::to_string(f) + "_" +
                              std::to_string(i) + ".ZIP to 1/" + std::to_string(f + 1);
      EXPECT_EQ(count[key], 1) << key;
    }
  }
  // Numbers run without a gap: no number was used up by a doubled message.
  EXPECT_EQ(msgs.begin()->first, 1);
  EXPECT_EQ(msgs.rbegin()->first, kFiles * kLines);
}

}  // namespace

// The messages of a long flow file are named in batches: across the batch
// bounds every line still gets its number in order, and a run killed between
// two bounds leaves only whole batches, which the next run finds as
// duplicates and goes on after.
TEST_F(ConvertFlowFilesTest, LongFlowFileAcrossBatchesAndAKillBetween) {
  // Long enough that the kill, sent once 200 lines are out, comes before the
  // run is done with it.
  constexpr std::size_t kLines = 1000;
  std::string flow;
  for (std::size_t i = 0; i < kLines; ++i)
    flow += "C:\\FILES\\L" + std::to_string(i) + ".ZIP\r\n";
  d_.Write("OUT/00010001.FLO", flow);

  RunOptions opt;
  opt.stop_after_creating = 200;
  opt.stop_signal = SIGKILL;
  Run(opt);
  EXPECT_EQ(d_.Read("OUT/00010001.FLO"), flow);
  // Every line printed names a message made: the kill came after the second
  // batch was named and announced.
  const std::size_t left = Messages().size();
  EXPECT_EQ(left % 128, 0u) << left;
  EXPECT_GE(left, 200u);
  EXPECT_LT(left, kLines);

  const RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(d_.Exists("OUT/00010001.FLO"));
  std::string created;
  for (std::size_t i = left; i < kLines; ++i)
    created +=
        "Creating NORMAL MSG attach file " + std::to_string(i + 1) + ".MSG for (1/1)\r\n";
  EXPECT_NE(r.out.find(created), std::string::npos) << r.out;
  const std::map<int, StoredMsg> msgs = Messages();
  ASSERT_EQ(msgs.size(), kLines);
  for (const auto& [n, m] : msgs)
    EXPECT_EQ(m.subject, "C:\\FILES\\L" + std::to_string(n - 1) + ".ZIP") << n;
}
