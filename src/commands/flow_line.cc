// The mark and the subject of one flow-file line.
#include "commands/flow_line.h"

#include "text/text_utils.h"

void SplitFlowLine(const Text& line, Text* flags, Text* subject) {
  const char mark = line.empty() ? '\0' : line.At(1);
  if (mark == '#') {
    *flags = Text("TFS");
  } else if (mark == '^') {
    *flags = Text("KFS");
  } else {
    *flags = Text();
  }
  Text s = StripChar('L', '#', line);
  s = StripChar('L', '^', s);
  s = StripChar('R', '\n', s);
  *subject = StripChar('R', '\r', s);
}
