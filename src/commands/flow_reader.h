// The lines of a flow file as the conversion and CLEANUP read them, each
// with the place of its bytes in the file.
//
// Calling sequence: FlowReaderOpen (or FlowReaderOpenIn, in a directory held
// open); FlowReaderNext until it returns false (and again after TextReadOn);
// then the caller closes reader.file.
//
// A line runs up to and with its LF, or up to the physical end of the file;
// its first 255 characters are kept and the rest read and dropped, and a
// line that loses more than its line end so is marked cut. Ctrl-Z
// characters at the start of a line are skipped: a DOS program ends its
// file with one, and a Unix tosser may append lines behind it, which are
// read like any others. A Ctrl-Z inside a line is a character of the line,
// except as the very last byte of the file, where it is the end-of-file
// mark and dropped. The file is always read to its physical end.
//
// A failure to read ends the reading: FlowReaderNext returns false with the
// DOS error number in reader.error (kDosOk otherwise) and the code site of
// the read that failed in reader.error_site, for the run-time error report
// of a caller that cannot go on without the rest.
#ifndef DOVRAKE_COMMANDS_FLOW_READER_H_
#define DOVRAKE_COMMANDS_FLOW_READER_H_

#include <cstdint>

#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"
#include "platform/files/text_file.h"
#include "text/text.h"

struct FlowReader {
  TextFile file;
  int64_t offset = 0;  // bytes of the file read so far
  int error = 0;       // the read that failed, kDosOk while none has
  uint32_t error_site = 0;
};

struct FlowLine {
  Text line;          // as read, with its line end
  int64_t start = 0;  // its first byte in the file (after skipped Ctrl-Z)
  int64_t end = 0;    // one past its last byte
  // More than 255 characters before its line end: line holds only the
  // start, which names another file than the line does.
  bool cut = false;
};

// Opens the flow file: a regular file only, never through a link. The DOS
// error number: kFileNotFound when it is gone, kAccessDenied when it is no
// regular file.
int FlowReaderOpen(const Text& path, FlowReader* reader);
// The same for the entry name of dir; *opened tells which file was opened.
int FlowReaderOpenIn(const NewFileDir& dir, const SharedName& name, FlowReader* reader,
                     FileId* opened);

// The next line; false at the physical end, or when a read fails.
bool FlowReaderNext(FlowReader* reader, FlowLine* out);

#endif  // DOVRAKE_COMMANDS_FLOW_READER_H_
