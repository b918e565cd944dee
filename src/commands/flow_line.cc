// The mark and the subject of one flow-file line.
#include "commands/flow_line.h"

#include <string_view>

#include "text/text_utils.h"

namespace {

// Every c at the start (StripCharView's 'L'), or at the end ('R'), cut off.
// Here in line: the line of every message goes through four of them, and the
// general call with its mode was a fifth of a line's reading.
void StripFront(char c, std::string_view* s) {
  while (!s->empty() && s->front() == c)
    s->remove_prefix(1);
}
void StripBack(char c, std::string_view* s) {
  while (!s->empty() && s->back() == c)
    s->remove_suffix(1);
}

}  // namespace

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
    StripFront('#', &s);
    StripFront('^', &s);
  }
  StripBack('\n', &s);
  StripBack('\r', &s);
  subject->Assign(s);
  return true;
}
