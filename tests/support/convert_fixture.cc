// The fixture of the conversion's end-to-end tests; see convert_fixture.h.
#include "support/convert_fixture.h"

#include <regex>
#include <string>

namespace {

// The number of a host name N.MSG, or -1.
int MsgNumberOf(const std::string& name) {
  std::smatch m;
  static const std::regex kMsgName("([0-9]+)\\.MSG");
  return std::regex_match(name, m, kMsgName) ? std::stoi(m[1]) : -1;
}

}  // namespace

void ConvertFlowFilesTest::SetUp() {
  MakeNode(d_);
}

RunResult ConvertFlowFilesTest::Run(const RunOptions& opt) {
  return RunDovrake(d_, {}, opt);
}

std::map<int, StoredMsg> ConvertFlowFilesTest::Messages() {
  std::map<int, StoredMsg> msgs;
  for (const std::string& name : d_.List("NETMAIL")) {
    const int n = MsgNumberOf(name);
    if (n < 0)
      continue;
    EXPECT_TRUE(ParseStoredMsg(d_.Read("NETMAIL/" + name), &msgs[n])) << name;
  }
  return msgs;
}
