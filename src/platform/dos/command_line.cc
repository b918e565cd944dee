// The DOS command tail of the host's arguments.
#include "platform/dos/command_line.h"

#include <string>
#include <string_view>

// Joins the arguments into one tail and cuts it again at bytes up to 0x20, so "a b" and "c" give
// three parameters.
CommandLine ReadCommandLine(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      tail += ' ';
    tail += argv[i];
  }
  CommandLine line;
  std::size_t i = 0;
  while (i < tail.size()) {
    // Compared unsigned, so that bytes from 0x80 up count as text where char is signed.
    while (i < tail.size() && static_cast<unsigned char>(tail[i]) <= 0x20)
      ++i;
    std::size_t j = i;
    while (j < tail.size() && static_cast<unsigned char>(tail[j]) > 0x20)
      ++j;
    // Blanks at the end leave j equal to i, and no empty parameter is added.
    if (j > i)
      line.params.push_back(Text(std::string_view(tail).substr(i, j - i)));
    i = j;
  }
  return line;
}

int ParamCount(const CommandLine& line) {
  return static_cast<int>(line.params.size());
}

Text ParamStr(const CommandLine& line, int n) {
  if (n < 1 || n > ParamCount(line))
    return Text();
  return line.params[static_cast<std::size_t>(n - 1)];
}
