// Text files (placeholder).
#include "platform/text_file.h"

#include "platform/dos_error.h"

int TextOpenRead(const Text&, TextFile*) {
  return kFileNotFound;
}
int TextEof(TextFile*, bool* eof) {
  *eof = true;
  return kFileNotOpen;
}
int TextAtPhysicalEnd(TextFile*, bool* at_end) {
  *at_end = true;
  return kFileNotOpen;
}
int TextReadLine(TextFile*, Text* line) {
  *line = Text();
  return kFileNotOpen;
}
int TextReadChar(TextFile*, char* c) {
  *c = 0x1A;
  return kFileNotOpen;
}
int TextClose(TextFile*) {
  return kFileNotOpen;
}
