// Text files and the console read line by line.
#include "platform/files/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/platform_fixture.h"

namespace {

// Every line up to the end of the text, as TextEof and TextReadLine see it.
std::vector<std::string> Lines(TextFile* f) {
  std::vector<std::string> lines;
  bool eof = false;
  while (TextEof(f, &eof) == 0 && !eof && lines.size() < 100) {
    Text line;
    EXPECT_EQ(TextReadLine(f, &line), 0);
    lines.emplace_back(line.view());
  }
  return lines;
}

}  // namespace

using TextFileTest = PlatformTest;

TEST_F(TextFileTest, LineRules) {
  const std::string l255(255, 'a');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo", {"one", "two"}},  // a lone CR ends a line too
      {"a\nb\r\n", {"a\nb"}},        // a lone LF is a character
      {"a\r\n\nb", {"a", "\nb"}},    // one LF only belongs to the CR
      {"\r\n\r\n", {"", ""}},
      {"one\r\n\x1atwo\r\n", {"one"}},  // Ctrl-Z ends the text
      {"one\x1a", {"one"}},
      {l255 + "b\r\nnext", {l255, "next"}},  // the rest of a long line is skipped
      {std::string(5000, 'x') + "\r\nz", {std::string(255, 'x'), "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 16));
    d_.Write("T.TXT", c.bytes);
    TextFile f;
    ASSERT_EQ(TextOpenRead(Text("t.txt"), &f), 0);
    EXPECT_EQ(Lines(&f), c.lines);
    EXPECT_EQ(TextClose(&f), 0);
  }
}

// End of text before a Ctrl-Z is no physical end; a character read at the
// physical end is Ctrl-Z.
TEST_F(TextFileTest, CharactersAndPhysicalEnd) {
  d_.Write("T.TXT", "a\x1a");
  TextFile f;
  ASSERT_EQ(TextOpenRead(Text("T.TXT"), &f), 0);
  char c = 0;
  bool eof = false, end = false;
  EXPECT_EQ(TextReadChar(&f, &c), 0);
  EXPECT_EQ(c, 'a');
  TextEof(&f, &eof);
  TextAtPhysicalEnd(&f, &end);
  EXPECT_TRUE(eof);
  EXPECT_FALSE(end);
  EXPECT_EQ(TextReadChar(&f, &c), 0);
  EXPECT_EQ(c, '\x1a');
  TextAtPhysicalEnd(&f, &end);
  EXPECT_TRUE(end);
  EXPECT_EQ(TextReadChar(&f, &c), 0);
  EXPECT_EQ(c, '\x1a');
  TextClose(&f);
}

// Reading through to a stop character a buffer at a time gives what reading
// character by character gives, however the host cuts the reads: the same
// text (cut at 255), the same last character, and the same end.
TEST_F(TextFileTest, ReadThroughAsCharacterByCharacter) {
  const std::string inputs[] = {"a\n",
                                "abc",
                                "ab\r\ncd\nef",
                                std::string(300, 'x') + "\nshort\n",
                                "x\x1a",
                                "a\x1a\n",
                                "\n\n",
                                std::string(255, 'y') + "z",
                                std::string(254, 'w') + "\x1a"};
  for (const std::string& input : inputs) {
    for (std::size_t chunk : {1u, 2u, 7u, 4096u}) {
      SCOPED_TRACE(input.substr(0, 12) + " chunk " + std::to_string(chunk));
      const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
      TextFile one, bulk;
      TextOpenBuffer(bytes, input.size(), chunk, &one);
      TextOpenBuffer(bytes, input.size(), chunk, &bulk);
      for (int lines = 0; lines < 10; ++lines) {
        bool eof = false;
        ASSERT_EQ(TextEof(&bulk, &eof), 0);
        if (eof)
          break;
        Text expected;
        TextRun want;
        for (;;) {
          char c = 0;
          ASSERT_EQ(TextReadChar(&one, &c), 0);
          want.count++;
          want.last = c;
          want.last_kept = expected.size() < Text::kCapacity;
          expected.Append(c);
          if (c == '\n')
            break;
          ASSERT_EQ(TextAtPhysicalEnd(&one, &want.at_end), 0);
          if (want.at_end)
            break;
        }
        Text got;
        TextRun run;
        ASSERT_EQ(TextReadThrough(&bulk, '\n', &got, &run), 0);
        EXPECT_EQ(got.view(), expected.view());
        EXPECT_EQ(run.count, want.count);
        EXPECT_EQ(run.last, want.last);
        EXPECT_EQ(run.last_kept, want.last_kept);
        EXPECT_EQ(run.at_end, want.at_end);
      }
      TextClose(&one);
      TextClose(&bulk);
    }
  }
}

TEST_F(TextFileTest, OpenErrors) {
  d_.MakeDir("DIR");
  d_.Write("RO.TXT", "ro");
  chmod(d_.Host("RO.TXT").c_str(), 0444);
  struct Case {
    const char* path;
    int rc;
  } cases[] = {
      {"DIR", 5}, {"MISSING.TXT", 2}, {"NODIR\\A.TXT", 3}, {"ro.txt", 0}, {"", 2}};
  for (const Case& c : cases) {
    TextFile f;
    EXPECT_EQ(TextOpenRead(Text(c.path), &f), c.rc) << c.path;
    if (c.rc == 0)
      TextClose(&f);
  }
}

// CON is standard input: lines end at CR, LF or CR LF; a Ctrl-Z line or the
// end of input ends a text, and the next opening reads on after it.
TEST_F(TextFileTest, ConsoleFromAPipe) {
  int saved = dup(0);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::string input = "one\r\ntwo\nthree\r\x1a\r\nfour\n\x1a more\nfive";
  ASSERT_EQ(write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(p[1]);
  dup2(p[0], 0);
  close(p[0]);
  ResetPlatformForTesting();

  std::vector<std::vector<std::string>> texts;
  for (const char* name : {"CON", "con", "C:\\CON", "Con"}) {
    TextFile f;
    EXPECT_EQ(TextOpenRead(Text(name), &f), 0);
    texts.push_back(Lines(&f));
    TextClose(&f);
  }
  dup2(saved, 0);
  close(saved);
  ResetPlatformForTesting();
  EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{
                       {"one", "two", "three"}, {"four"}, {"five"}, {}}));
}
