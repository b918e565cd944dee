// Text files read line by line, and the console as a text file.
//
// Calling sequence: TextOpenRead; then TextEof before every line (or every
// character) and TextReadLine or TextReadChar; then TextClose. Every function
// returns a DOS error number, 0 for success; the caller reports the ones it
// does not handle with RunError (run_error.h).
//
// Line rules: a line runs to the next CR, Ctrl-Z (0x1A) or the physical end;
// its first 255 characters are returned and the rest is skipped; a CR and one
// LF right after it are consumed with the line; a lone LF is an ordinary
// character. TextEof holds at the physical end and before a Ctrl-Z. A
// character read at the physical end is 0x1A.
//
// TextOpenBuffer reads the same way from bytes in memory instead of a file,
// so the line rules can be tried on any input without a disk.
//
// The name CON (any case, as the last component) is standard input. There a
// line ends at CR, LF or CR LF; a line that begins with Ctrl-Z, or the end of
// input, ends the text, and the next opening of CON reads on after it.
#ifndef DOVRAKE_PLATFORM_FILES_TEXT_FILE_H_
#define DOVRAKE_PLATFORM_FILES_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>

#include "text/text.h"

struct TextFile {
  int fd = -1;
  bool console = false;
  bool console_ended = false;  // the console text has met its Ctrl-Z line
  unsigned char buf[4096];
  std::size_t pos = 0;
  std::size_t end = 0;
  bool physical_end = false;  // no byte is left after buf[pos..end)
  int64_t host_offset = 0;    // the bytes the host has handed over so far
  // A read of fewer bytes than asked counts as the physical end: for a
  // regular file whose reader looks at its size afterwards anyway (a flow
  // file), which spares the read that would find nothing more.
  bool short_read_ends = false;
  // Set by TextOpenBuffer: the bytes stand in for the file.
  bool memory = false;
  const unsigned char* mem = nullptr;
  std::size_t mem_size = 0;
  std::size_t mem_pos = 0;
  std::size_t mem_chunk = 0;
};

int TextOpenRead(const Text& path, TextFile* f);
// The same for a host path, opened as it stands (no drive, no walk).
int TextOpenHostPath(const Text& host_path, TextFile* f);
// The size bytes at data as the contents of a file, delivered at most chunk
// bytes (1 to 4096; 0 counts as 4096) at a time, as a host read may return
// fewer bytes than asked. The bytes must stay in place until TextClose.
void TextOpenBuffer(const unsigned char* data, std::size_t size, std::size_t chunk,
                    TextFile* f);
// *eof is set when no further character or line follows.
int TextEof(TextFile* f, bool* eof);
// True only at the physical end of the file (a Ctrl-Z does not count).
int TextAtPhysicalEnd(TextFile* f, bool* at_end);
int TextReadLine(TextFile* f, Text* line);
int TextReadChar(TextFile* f, char* c);

// What TextReadThrough read.
struct TextRun {
  std::size_t count = 0;   // characters read
  char last = 0;           // the last of them
  char before_last = 0;    // the one before it (0 when there is none)
  bool last_kept = false;  // the line holds it
  bool at_end = false;     // the physical end follows it
};
// Reads characters as TextReadChar and TextAtPhysicalEnd would, one after
// the other, up to and with the first stop or up to the physical end, but a
// buffer at a time: as many as fit are appended to *line, the rest are
// dropped. The caller has made sure with TextEof that a character follows.
// On an error, run->count tells how far the reading got.
int TextReadThrough(TextFile* f, char stop, Text* line, TextRun* run);
int TextClose(TextFile* f);
// The bytes of the file that the reader has used so far.
int64_t TextConsumed(const TextFile& f);

// The read-ahead of standard input that every opening of CON shares, one for
// the process. Named here only so that a test can start it afresh.
struct ConsoleInput {
  unsigned char buf[4096];
  std::size_t pos = 0;
  std::size_t end = 0;
  bool at_end = false;
  bool line_start = true;
  bool terminal_changed = false;
};
ConsoleInput& RunConsoleInput();

#endif  // DOVRAKE_PLATFORM_FILES_TEXT_FILE_H_
