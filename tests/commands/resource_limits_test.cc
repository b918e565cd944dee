// The conversion under the host's resource limits: a run with too few
// descriptors for a whole batch of waiting messages still converts, and a
// run that the host cannot give its memory ends with the run-time error
// report and leaves no busy flag, its flow file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The program run through a shell that sets one limit first.
RunOptions Limited(const TempDrive& d, const std::string& ulimit) {
  d.Write("limited.sh", "#!/bin/sh\nulimit " + ulimit + " || exit 126\nexec \"" +
                            std::string(DOVRAKE_BINARY) + "\" \"$@\"\n");
  chmod(d.Host("limited.sh").c_str(), 0755);
  RunOptions opt;
  opt.binary = d.Host("limited.sh");
  return opt;
}

std::string FlowOf(int lines) {
  std::string flow;
  for (int i = 0; i < lines; ++i)
    flow += "C:\\FILES\\F" + std::to_string(i) + ".ZIP\r\n";
  return flow;
}

// 64 descriptors hold no batch of 128 waiting messages: each batch is named
// as soon as no descriptor is left, and every line becomes one message,
// announced once it exists.
TEST(ResourceLimits, FewDescriptorsStillConvertEveryLine) {
  TempDrive d;
  MakeNode(d);
  d.Write("OUT/00680038.FLO", FlowOf(200));
  const RunResult r = RunDovrake(d, {}, Limited(d, "-n 64"));
  ASSERT_NE(r.exit_code, 126) << "no descriptor limit can be set here";
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  std::string created;
  for (int i = 1; i <= 200; ++i)
    created +=
        "Creating NORMAL MSG attach file " + std::to_string(i) + ".MSG for (104/56)\r\n";
  EXPECT_NE(r.out.find(created), std::string::npos) << r.out;
  const std::map<int, StoredMsg> msgs = StoredMsgsByNumber(d);
  ASSERT_EQ(msgs.size(), 200u);
  for (const auto& [n, m] : msgs)
    EXPECT_EQ(m.subject, "C:\\FILES\\F" + std::to_string(n - 1) + ".ZIP") << n;
  EXPECT_TRUE(d.List("OUT").empty());
}

// The memory a small run needs, found by trying: the lowest limit, in steps
// of a MiB, under which the conversion of one line still ends well.
int SmallRunKiB() {
  for (int kib = 8 * 1024; kib <= 64 * 1024; kib += 1024) {
    TempDrive d;
    MakeNode(d);
    d.Write("OUT/00680038.FLO", FlowOf(1));
    if (RunDovrake(d, {}, Limited(d, "-v " + std::to_string(kib))).exit_code == 0)
      return kib;
  }
  return 0;
}

TEST(ResourceLimits, OutOfMemoryIsARunTimeErrorThatLeavesNoFlagSlow) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "the address sanitizer runs under no address-space limit";
  const int small = SmallRunKiB();
  ASSERT_GT(small, 0);
  TempDrive d;
  MakeNode(d);
  // The duplicate index of 30,000 stored messages takes megabytes more.
  for (int i = 1; i <= 30000; ++i)
    d.Write("NETMAIL/" + std::to_string(i) + ".MSG",
            StoredMsgBytes("C:\\FILES\\S" + std::to_string(i) + ".ZIP", 104, 56));
  const std::string flow = FlowOf(3);
  d.Write("OUT/00680038.FLO", flow);
  const RunResult r = RunDovrake(d, {}, Limited(d, "-v " + std::to_string(small + 1024)));
  EXPECT_EQ(r.exit_code, 8) << r.out << r.err;
  EXPECT_NE(r.out.find("Runtime error 008 at "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Creating"), std::string::npos) << r.out;
  EXPECT_EQ(d.List("OUT"), std::vector<std::string>{"00680038.FLO"});
  EXPECT_EQ(d.Read("OUT/00680038.FLO"), flow);
  EXPECT_EQ(d.List("NETMAIL").size(), 30000u);

  const RunResult again = RunDovrake(d, {});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(d.List("NETMAIL").size(), 30003u);
}

}  // namespace
