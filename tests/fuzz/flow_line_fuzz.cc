// Flow files of any bytes, read as the conversion reads them (character by
// character up to each LF or the physical end, 255 characters kept) and each
// line split into its mark and subject.
//
// What must hold: a line that begins with "~" or "!" is skipped with nothing
// in flags and subject; the flag follows the first character (TFS for "#",
// KFS for "^" and "-", none otherwise); the subject is the line with only
// "#" and "^" taken from its front (only the one "-" or "@" after those
// marks) and only LF and CR from its end, and it never ends in CR; and the
// lines together account for every byte before the end of the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/flow_line.h"
#include "fuzz_check.h"
#include "platform/text_file.h"

namespace {

void CheckSplit(const Text& line) {
  Text flags, subject;
  const bool sent = SplitFlowLine(line, &flags, &subject);
  const char first = line.empty() ? '\0' : line.At(1);
  if (first == '~' || first == '!') {
    FUZZ_CHECK(!sent && flags.empty() && subject.empty());
    return;
  }
  FUZZ_CHECK(sent);
  FUZZ_CHECK(flags == (first == '#' ? "TFS" : first == '^' || first == '-' ? "KFS" : ""));
  const std::string_view l = line.view(), s = subject.view();
  std::size_t start = 0;
  if (first == '-' || first == '@') {
    start = 1;
  } else {
    const std::size_t at = l.find_first_not_of("#");
    const std::size_t front = at == std::string_view::npos ? l.size() : at;
    const std::size_t carets = l.substr(front).find_first_not_of("^");
    start = carets == std::string_view::npos ? l.size() : front + carets;
  }
  FUZZ_CHECK(l.substr(start, s.size()) == s);
  FUZZ_CHECK(l.substr(start + s.size()).find_first_not_of("\r\n") ==
             std::string_view::npos);
  FUZZ_CHECK(s.empty() || s.back() != '\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TextFile f;
  TextOpenBuffer(data, size, 0, &f);
  std::size_t consumed = 0;
  for (;;) {
    bool eof = false;
    FUZZ_CHECK(TextEof(&f, &eof) == 0);
    if (eof)
      break;
    Text line;
    std::size_t read = 0;
    for (;;) {
      char c = 0;
      FUZZ_CHECK(TextReadChar(&f, &c) == 0);
      ++read;
      line.Append(c);
      if (c == '\n')
        break;
      bool at_end = false;
      FUZZ_CHECK(TextAtPhysicalEnd(&f, &at_end) == 0);
      if (at_end)
        break;
    }
    FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(data) + consumed,
                                read < 255 ? read : 255) == line.view());
    consumed += read;
    CheckSplit(line);
  }
  // The text ends at the physical end or at a Ctrl-Z that begins a line.
  FUZZ_CHECK(consumed == size || data[consumed] == 0x1A);
  FUZZ_CHECK(TextClose(&f) == 0);
  return 0;
}
