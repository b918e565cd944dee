// Converting one flow file, and erasing it only when it is the file read,
// with nothing more in it.
#include "commands/flow_file_guard.h"

#include <string_view>
#include <vector>

#include "commands/flow_reader.h"
#include "commands/flow_subject.h"
#include "commands/subject_limit.h"
#include "msg/msg_writer.h"
#include "platform/dos/dos_error.h"
#include "platform/files/block_file.h"
#include "platform/files/file_replace.h"
#include "platform/files/shared_dir.h"
#include "platform/files/shared_file.h"
#include "platform/run/code_sites.h"
#include "platform/run/console.h"
#include "platform/run/run_error.h"
#include "text/text_utils.h"

namespace {

// How much of a kept line the warning shows.
constexpr std::size_t kShownChars = 32;

struct Extent {
  int64_t start, end;
};

bool IsGone(int rc) {
  return rc == kFileNotFound || rc == kPathNotFound;
}

// Why a line is kept rather than sent.
constexpr std::string_view kTooLong = "Line too long for a subject";
constexpr std::string_view kOnNoDrive = "File on no drive";
constexpr std::string_view kNotPlain = "Blank or control character in the path";

void WarnKept(const Text& flow_path, const Text& line, std::string_view why) {
  Text shown = StripChar('R', '\n', line);
  shown = StripChar('R', '\r', shown);
  Text warning("*** WARNING:  ");
  warning.Append(why);
  warning.Append(", kept in ");
  warning.Append(flow_path);
  warning.Append(": ");
  warning.Append(ShownEscaped(LeftStr(static_cast<uint8_t>(kShownChars), shown).view()));
  warning.Append("...");
  WriteLine(warning.view());
}

// Step 2: every line from where the reader stands to the physical end, each
// as msg with the line's subject and flag kludge. Returns how many of them
// ask for a file to be sent, the kept ones included.
int ConvertLines(const Text& flow_path, FlowReader* reader, OutgoingMsg* msg,
                 MsgWriter* writer, std::vector<Extent>* kept) {
  int to_send = 0;
  FlowLine line;
  while (FlowReaderNext(reader, &line)) {
    const FlowSubject what = FlowLineSubject(line.line, writer->Options.HostReader,
                                             &msg->FlagsKludge, &msg->Subject);
    if (what == FlowSubject::kSkipped)
      continue;
    ++to_send;
    // A line cut on reading names another file than it says, and one with a
    // blank or a control byte would be read as two names or as control text.
    std::string_view why;
    if (what == FlowSubject::kNoDrive)
      why = kOnNoDrive;
    else if (line.cut || !SubjectFits(msg->Subject))
      why = kTooLong;
    else if (!SubjectIsPlain(msg->Subject))
      why = kNotPlain;
    if (!why.empty()) {
      WarnKept(flow_path, line.line, why);
      kept->push_back({line.start, line.end});
      continue;
    }
    WriteAttachMsg(*msg, writer);
  }
  return to_send;
}

void Close(FlowReader* reader) {
  int rc = TextClose(&reader->file);
  if (rc != kDosOk)
    RunError(rc, kSiteFlowClose);
}

// Step 5 for a file with kept lines: only they stay, in one step.
void KeepOnly(const NewFileDir& dir, const SharedName& flow, FlowReader* reader,
              const std::vector<Extent>& kept, int64_t size) {
  int64_t covered = 0;
  for (const Extent& e : kept)
    covered += e.end - e.start;
  if (kept.front().start == 0 && covered == size) {
    bool contiguous = true;
    for (std::size_t i = 1; i < kept.size(); ++i)
      contiguous = contiguous && kept[i].start == kept[i - 1].end;
    if (contiguous)
      return;  // nothing but kept lines
  }
  ReplaceFile r;
  int rc = ReplaceBeginIn(dir, flow, &r);
  for (std::size_t i = 0; rc == kDosOk && i < kept.size(); ++i)
    rc = TextCopyRange(&reader->file, kept[i].start, kept[i].end, &r.file);
  if (rc == kDosOk)
    rc = ReplaceCommit(&r);
  if (rc != kDosOk) {
    ReplaceAbandon(&r);
    RunError(rc, kSiteFlowKeep);
  }
}

}  // namespace

FlowOutcome ConvertFlowFile(NewFileDir* dir, const SharedName& flow, OutgoingMsg* msg,
                            const OutgoingMsg& poll, MsgWriter* writer) {
  Text flow_path = dir->dos;  // for the warnings
  flow_path.Append('\\');
  flow_path.Append(flow.dos);

  // 1. A regular file only.
  FlowReader reader;
  FileId opened;
  int rc = FlowReaderOpenIn(*dir, flow, &reader, &opened);
  if (IsGone(rc))
    return kFlowGone;
  if (rc == kAccessDenied)
    return kFlowNotRegular;
  if (rc != kDosOk)
    RunError(rc, kSiteFlowOpen);

  std::vector<Extent> kept;
  FileId named;
  int to_send = 0;      // lines of the file read so far that ask for a file
  bool polled = false;  // the poll message is written, once for the call
  for (;;) {
    // 2. The lines, to the physical end; a file that lists nothing to send
    // so far asks the mailer to call the node all the same. A tosser that
    // appends lines later finds that poll written once, and the lines sent.
    to_send += ConvertLines(flow_path, &reader, msg, writer, &kept);
    if (to_send == 0 && !polled) {
      WriteAttachMsg(poll, writer);
      polled = true;
    }

    // 3. The messages must outlast a crash before their flow file goes.
    rc = SyncWrittenMsgs(writer);
    if (rc != kDosOk)
      RunError(rc, kSiteFlowSyncNetMail);

    // 4. Still the file read, and no byte more? The size under the name is
    // that of the file read when it is the same file.
    rc = NamedFileIdIn(*dir, flow, &named);
    if (IsGone(rc)) {
      // Another program has taken the file away: nothing is left to erase.
      Close(&reader);
      return kFlowErased;
    }
    if (rc != kDosOk && rc != kAccessDenied)
      RunError(rc, kSiteFlowCheck);
    const bool same = rc == kDosOk && SameFile(opened, named);
    const int64_t consumed = TextConsumed(reader.file);
    if (same && named.size == consumed)
      break;
    if (same && named.size > consumed) {
      TextReadOn(&reader.file);  // lines were appended
      continue;
    }
    // Replaced, or rewritten in place: the file under the name from its
    // start. What it holds anew is converted, what it still holds is found
    // as a duplicate.
    Close(&reader);
    kept.clear();
    to_send = 0;
    rc = FlowReaderOpenIn(*dir, flow, &reader, &opened);
    if (IsGone(rc))
      return kFlowErased;
    if (rc == kAccessDenied)
      return kFlowNotRegular;
    if (rc != kDosOk)
      RunError(rc, kSiteFlowOpen);
  }

  // 5. Erased, or left with only the lines that cannot be converted; either
  // in the directory it was read from.
  if (kept.empty()) {
    Close(&reader);
    rc = EraseSharedFile(dir, flow, named);
    if (rc != kDosOk && !IsGone(rc))
      RunError(rc, kSiteFlowErase);
    return kFlowErased;
  }
  KeepOnly(*dir, flow, &reader, kept, named.size);
  Close(&reader);
  return kFlowKept;
}
