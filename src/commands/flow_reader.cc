// Reading a flow file line by line, to its physical end.
#include "commands/flow_reader.h"

#include "platform/dos/dos_error.h"
#include "platform/files/shared_file.h"
#include "platform/run/code_sites.h"

namespace {

constexpr char kCtrlZ = 0x1A;

// Notes the failure in the reader, which stops there: the caller decides
// whether the run can go on without the rest of the file.
bool Failed(FlowReader* reader, int rc, uint32_t site) {
  reader->error = rc;
  reader->error_site = site;
  return false;
}

}  // namespace

int FlowReaderOpen(const Text& path, FlowReader* reader) {
  reader->offset = 0;
  reader->error = kDosOk;
  return TextOpenRegular(path, &reader->file);
}

int FlowReaderOpenIn(const NewFileDir& dir, const SharedName& name, FlowReader* reader,
                     FileId* opened) {
  reader->offset = 0;
  reader->error = kDosOk;
  return TextOpenRegularIn(dir, name, &reader->file, opened);
}

bool FlowReaderNext(FlowReader* reader, FlowLine* out) {
  if (reader->error != kDosOk)
    return false;
  TextFile* f = &reader->file;
  // 1. Ctrl-Z characters where a line would begin are passed over.
  for (;;) {
    bool eof = false;
    int rc = TextEof(f, &eof);
    if (rc != kDosOk)
      return Failed(reader, rc, kSiteFlowEof);
    if (!eof)
      break;
    bool at_end = false;
    rc = TextAtPhysicalEnd(f, &at_end);
    if (rc != kDosOk)
      return Failed(reader, rc, kSiteFlowEof);
    if (at_end)
      return false;
    char z = 0;
    rc = TextReadChar(f, &z);
    if (rc != kDosOk)
      return Failed(reader, rc, kSiteFlowReadChar);
    ++reader->offset;
  }
  // 2. The line up to and with its LF, or to the physical end.
  out->line = Text();
  out->start = reader->offset;
  TextRun run;
  int rc = TextReadThrough(f, '\n', &out->line, &run);
  if (rc != kDosOk)
    return Failed(reader, rc, run.count == 0 ? kSiteFlowReadChar : kSiteFlowPhysicalEnd);
  reader->offset += static_cast<int64_t>(run.count);
  out->end = reader->offset;
  // 3. A Ctrl-Z as the very last byte is the DOS end-of-file mark.
  const bool eof_mark = run.at_end && run.last == kCtrlZ;
  if (eof_mark && run.last_kept)
    --out->line.len;
  // 4. What the line holds without its line end (LF, CR LF, or the mark).
  std::size_t ending = 0;
  if (run.last == '\n')
    ending = run.before_last == '\r' && run.count >= 2 ? 2 : 1;
  else if (eof_mark)
    ending = 1;
  out->cut = run.count - ending > Text::kCapacity;
  return true;
}
