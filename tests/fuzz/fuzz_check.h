// What the fuzz targets share: a check that stops the process with a clear
// line (libFuzzer and the replay main both treat the abort as a finding),
// and the input split into text lines as the program's text files are read.
#ifndef DOVRAKE_TESTS_FUZZ_FUZZ_CHECK_H_
#define DOVRAKE_TESTS_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/files/text_file.h"
#include "text/text.h"

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

// The lines of data as ReadConfig and the BOMB.LST reader take them: TextEof
// before each line, then TextReadLine; the host delivers chunk bytes at a
// time (0: 4096).
inline std::vector<Text> TextLinesOf(const uint8_t* data, std::size_t size,
                                     std::size_t chunk = 0) {
  std::vector<Text> lines;
  TextFile f;
  TextOpenBuffer(data, size, chunk, &f);
  for (;;) {
    bool eof = false;
    FUZZ_CHECK(TextEof(&f, &eof) == 0);
    if (eof)
      break;
    Text line;
    FUZZ_CHECK(TextReadLine(&f, &line) == 0);
    lines.push_back(line);
    // Every line consumes at least one byte, so the loop ends.
    FUZZ_CHECK(lines.size() <= size);
  }
  FUZZ_CHECK(TextClose(&f) == 0);
  return lines;
}

#endif  // DOVRAKE_TESTS_FUZZ_FUZZ_CHECK_H_
