// The mark and the subject of one flow-file line.
#include "commands/flow_line.h"

#include "text/text_utils.h"

bool SplitFlowLine(const Text& line, Text* flags, Text* subject) {
  *flags = Text();
  *subject = Text();
  const char mark = line.empty() ? '\0' : line.At(1);
  if (mark == '~' || mark == '!')
    return false;

  Text s;
  if (mark == '-' || mark == '@') {
    if (mark == '-')
      *flags = Text("KFS");
    s = RightStr(static_cast<uint8_t>(line.size() - 1), line);
  } else {
    if (mark == '#')
      *flags = Text("TFS");
    else if (mark == '^')
      *flags = Text("KFS");
    s = StripChar('L', '#', line);
    s = StripChar('L', '^', s);
  }
  s = StripChar('R', '\n', s);
  *subject = StripChar('R', '\r', s);
  return true;
}
