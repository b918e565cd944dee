// Text files read from any bytes, delivered in chunks of any size: the lines
// and the characters come out the same whatever the chunking, and follow the
// line rules (a line ends at CR, Ctrl-Z or the end; 255 characters kept; CR
// with one LF consumed; a lone LF is a character; Ctrl-Z ends the text).
//
// Input: the first byte chooses the chunk size, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/files/text_file.h"

namespace {

constexpr uint8_t kCr = 0x0D, kLf = 0x0A, kCtrlZ = 0x1A;

std::vector<std::string> ReadLines(const uint8_t* data, std::size_t size,
                                   std::size_t chunk) {
  std::vector<std::string> lines;
  for (const Text& line : TextLinesOf(data, size, chunk))
    lines.emplace_back(line.view());
  return lines;
}

// The line rules, one byte at a time over the whole input.
std::vector<std::string> ExpectedLines(const uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < size && data[i] != kCtrlZ) {
    std::string line;
    while (i < size && data[i] != kCtrlZ) {
      uint8_t c = data[i++];
      if (c == kCr) {
        if (i < size && data[i] == kLf)
          ++i;
        break;
      }
      if (line.size() < 255)
        line += static_cast<char>(c);
    }
    lines.push_back(line);
  }
  return lines;
}

// Character reading, as the flow-file conversion does it: every byte comes
// back in order, TextEof holds exactly at the end and before a Ctrl-Z, and
// the physical end exactly after the last byte.
void CheckChars(const uint8_t* data, std::size_t size, std::size_t chunk) {
  TextFile f;
  TextOpenBuffer(data, size, chunk, &f);
  for (std::size_t i = 0;; ++i) {
    bool eof = false, at_end = false;
    FUZZ_CHECK(TextEof(&f, &eof) == 0);
    FUZZ_CHECK(TextAtPhysicalEnd(&f, &at_end) == 0);
    FUZZ_CHECK(at_end == (i == size));
    FUZZ_CHECK(eof == (i == size || data[i] == kCtrlZ));
    char c = 0;
    FUZZ_CHECK(TextReadChar(&f, &c) == 0);
    if (i == size) {
      FUZZ_CHECK(static_cast<uint8_t>(c) == kCtrlZ);
      break;
    }
    FUZZ_CHECK(static_cast<uint8_t>(c) == data[i]);
  }
  FUZZ_CHECK(TextClose(&f) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  // Chunks of 1 to 64 bytes put every line end on a chunk boundary somewhere;
  // 0 is the full 4 KiB buffer.
  const std::size_t chunk = data[0] % 65;
  ++data;
  --size;
  const std::vector<std::string> lines = ReadLines(data, size, chunk);
  FUZZ_CHECK(lines == ExpectedLines(data, size));
  FUZZ_CHECK(lines == ReadLines(data, size, 0));
  CheckChars(data, size, chunk);
  return 0;
}
