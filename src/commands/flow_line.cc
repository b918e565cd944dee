// The mark and the subject of one flow-file line.
#include "commands/flow_line.h"

#include <string_view>

#include "text/text_utils.h"

bool SplitFlowLine(const Text& line, Text* flags, Text* subject) {
  const char mark = line.empty() ? '\0' : line.At(1);
  if (mark == '~' || mark == '!') {
    *flags = Text();
    *subject = Text();
    return false;
  }

  // The subject is cut out of the line as a view and stored once.
  std::string_view s = line.view();
  if (mark == '-' || mark == '@') {
    flags->Assign(mark == '-' ? "KFS" : "");
    s.remove_prefix(1);
  } else {
    flags->Assign(mark == '#' ? "TFS" : mark == '^' ? "KFS" : "");
    s = StripCharView('L', '#', s);
    s = StripCharView('L', '^', s);
  }
  s = StripCharView('R', '\n', s);
  subject->Assign(StripCharView('R', '\r', s));
  return true;
}
