// The command tail as DOS splits it.
#include "platform/dos/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The host arguments are joined with one blank and split again the DOS way:
// at blanks and control characters, with no quoting.
TEST(CommandLineTest, CommandTail) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> params;
  } cases[] = {
      {{}, {}},
      {{"SEND", "104/56"}, {"SEND", "104/56"}},
      {{"two words", "\"q"}, {"two", "words", "\"q"}},
      {{"a\tb", "", "  c  "}, {"a", "b", "c"}},
      {{"x\x01y"}, {"x", "y"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = {"dovrake"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
      argv.push_back(s.data());
    argv.push_back(nullptr);
    const CommandLine cmd =
        ReadCommandLine(static_cast<int>(storage.size()), argv.data());
    std::vector<std::string> got;
    for (int i = 1; i <= ParamCount(cmd); ++i)
      got.emplace_back(ParamStr(cmd, i).view());
    EXPECT_EQ(got, c.params);
    EXPECT_EQ(ParamStr(cmd, ParamCount(cmd) + 1), "");
  }
}

}  // namespace
