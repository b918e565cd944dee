// Flow files of any bytes, read as the conversion and CLEANUP read them
// (FlowReaderNext: Ctrl-Z at a line start skipped, each line up to its LF or
// the physical end, 255 characters kept) and each line split into its mark
// and subject.
//
// What must hold: a line that begins with "~" or "!" is skipped with nothing
// in flags and subject; the flag follows the first character (TFS for "#",
// KFS for "^" and "-", none otherwise); the subject is the line with only
// "#" and "^" taken from its front (only the one "-" or "@" after those
// marks) and only LF and CR from its end, and it never ends in CR; and the
// lines, with the Ctrl-Z characters between them, account for every byte of
// the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/flow_line.h"
#include "commands/flow_reader.h"
#include "fuzz_check.h"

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
  FlowReader reader;
  TextOpenBuffer(data, size, 0, &reader.file);
  const char* bytes = reinterpret_cast<const char*>(data);
  std::size_t consumed = 0;
  FlowLine line;
  while (FlowReaderNext(&reader, &line)) {
    const std::size_t start = static_cast<std::size_t>(line.start);
    const std::size_t end = static_cast<std::size_t>(line.end);
    // Only Ctrl-Z characters lie between one line and the next.
    FUZZ_CHECK(start >= consumed && end > start && end <= size);
    for (std::size_t i = consumed; i < start; ++i)
      FUZZ_CHECK(data[i] == 0x1A);
    // The line is its bytes up to and with the first LF, or to the end; its
    // first 255 are kept, less a Ctrl-Z that is the very last byte.
    const std::string_view raw(bytes + start, end - start);
    FUZZ_CHECK(raw.find('\n') == std::string_view::npos ||
               raw.find('\n') == raw.size() - 1);
    FUZZ_CHECK(end == size || raw.back() == '\n');
    std::string_view kept = raw.substr(0, 255);
    if (end == size && kept.size() == raw.size() && kept.back() == 0x1A)
      kept.remove_suffix(1);
    FUZZ_CHECK(line.line.view() == kept);
    consumed = end;
    CheckSplit(line.line);
  }
  // The file is read to its physical end; only Ctrl-Z characters follow the
  // last line.
  for (std::size_t i = consumed; i < size; ++i)
    FUZZ_CHECK(data[i] == 0x1A);
  FUZZ_CHECK(TextClose(&reader.file) == 0);
  return 0;
}
