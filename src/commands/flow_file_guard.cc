// Converting one flow file, and erasing it only when it is the file read,
// with nothing more in it.
#include "commands/flow_file_guard.h"

#include <string>
#include <string_view>
#include <vector>

#include "commands/flow_reader.h"
#include "commands/flow_subject.h"
#include "commands/subject_limit.h"
#include "msg/msg_writer.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/failure_record.h"
#include "platform/files/block_file.h"
#include "platform/files/file_replace.h"
#include "platform/files/shared_dir.h"
#include "platform/files/shared_file.h"
#include "platform/run/code_sites.h"
#include "platform/run/console.h"
#include "platform/run/diagnostic.h"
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

// A line kept for its control bytes shows them escaped ("\x1b"); the other
// warnings show the start of the line as it stands, as they always have.
void WarnKept(const Text& flow_path, const Text& line, std::string_view why) {
  Text shown = StripChar('R', '\n', line);
  shown = StripChar('R', '\r', shown);
  Text warning("*** WARNING:  ");
  warning.Append(why);
  warning.Append(", kept in ");
  warning.Append(flow_path);
  warning.Append(": ");
  const Text start = LeftStr(static_cast<uint8_t>(kShownChars), shown);
  warning.Append(why == kNotPlain ? ShownEscaped(start.view()) : start);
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
    const FlowSubject what = FlowLineFate(line.line, line.cut, writer->Options.HostReader,
                                          &msg->FlagsKludge, &msg->Subject);
    if (what == FlowSubject::kSkipped)
      continue;
    ++to_send;
    // A line cut on reading names another file than it says. A host's file
    // name may hold a blank or a control byte, which a mailer would read as
    // two names or as control text; a DOS line is sent as the sysop wrote it.
    std::string_view why;
    if (what == FlowSubject::kNoDrive)
      why = kOnNoDrive;
    else if (what == FlowSubject::kTooLong)
      why = kTooLong;
    else if (what == FlowSubject::kNotPlain)
      why = kNotPlain;
    if (!why.empty()) {
      // The lines of the messages made so far come first.
      CommitWaitingMsgs(writer);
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

// True when the file of size bytes holds nothing but the kept lines, in
// their order: it is left as it is.
bool OnlyKept(const std::vector<Extent>& kept, int64_t size) {
  if (kept.empty() || kept.front().start != 0)
    return false;
  int64_t covered = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0 && kept[i].start != kept[i - 1].end)
      return false;
    covered += kept[i].end - kept[i].start;
  }
  return covered == size;
}

// What the name holds now, against the file read (step 4).
enum class Under { kSame, kAppended, kReplaced, kGone };

Under LookAgain(const NewFileDir& dir, const SharedName& flow, const FileId& opened,
                const FlowReader& reader, FileId* named) {
  const int rc = NamedFileIdIn(dir, flow, named);
  if (IsGone(rc))
    return Under::kGone;
  if (rc != kDosOk && rc != kAccessDenied)
    RunError(rc, kSiteFlowCheck);
  // The size under the name is that of the file read when it is the same
  // file.
  const bool same = rc == kDosOk && SameFile(opened, *named);
  const int64_t consumed = TextConsumed(reader.file);
  if (same && named->size == consumed)
    return Under::kSame;
  if (same && named->size > consumed)
    return Under::kAppended;
  return Under::kReplaced;  // or rewritten in place
}

// Step 5 for a file with kept lines: they are written to the file that is
// to take its place, with its owner, group and permissions, and flushed.
// *kept_access tells whether the group and permissions could be given.
// False when that file cannot be made; nothing is then left of it.
bool WriteKept(const NewFileDir& dir, const SharedName& flow, FlowReader* reader,
               const std::vector<Extent>& kept, const FileId& named, ReplaceFile* r,
               bool* kept_access) {
  int rc = ReplaceBeginIn(dir, flow, r);
  for (std::size_t i = 0; rc == kDosOk && i < kept.size(); ++i)
    rc = TextCopyRange(&reader->file, kept[i].start, kept[i].end, &r->file);
  if (rc == kDosOk)
    rc = ReplaceFlush(r, named, kept_access);
  if (rc != kDosOk) {
    ReplaceAbandon(r);
    return false;
  }
  return true;
}

// Why the open of a flow file was refused: no regular file under the name
// (a link, a FIFO, a device), or the host would not let it be read. The
// open's failure stays the one noted.
FlowOutcome OpenRefused(const NewFileDir& dir, const SharedName& flow, int rc) {
  if (rc != kAccessDenied)
    return kFlowUnreadable;
  // A copy: the look below notes its own failure over it.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const HostFailure refused = LastHostFailure();
  FileId named;
  const bool regular =
      NamedFileIdIn(dir, flow, &named) == kDosOk && FileIdIsRegular(named);
  NoteHostFailure(refused);
  return regular ? kFlowUnreadable : kFlowNotRegular;
}

// The messages of the lines read before a read failed stay and outlast a
// crash: converting the file again finds them as duplicates. The read's
// failure stays the one noted (the flush notes only one that ends the run).
FlowOutcome ReadFailed(FlowReader* reader, MsgWriter* writer) {
  const int rc = SyncWrittenMsgs(writer);
  if (rc != kDosOk)
    RunError(rc, kSiteFlowSyncNetMail);
  Close(reader);
  return kFlowUnreadable;
}

void WarnAccessLost(const Text& flow_path) {
  std::string line(flow_path.view());
  line +=
      ": rewritten with its kept lines, but its group or permissions could not be kept";
  WriteDiagnostic(line);
}

// Lines that a tosser appended in the last moment, between the look of step
// 4 and the rename or the erase, are in the file read, which no name holds
// any more: they are converted, and those kept join the flow file that has
// its name now (a new one of their own when there is none). True when lines
// were kept so.
bool ConvertLate(NewFileDir* dir, const SharedName& flow, const Text& flow_path,
                 FlowReader* reader, OutgoingMsg* msg, MsgWriter* writer,
                 const FileId& named) {
  TextReadOn(&reader->file);
  const int64_t read_before = reader->offset;
  std::vector<Extent> late;
  ConvertLines(flow_path, reader, msg, writer, &late);
  if (reader->error != kDosOk)
    RunError(reader->error, reader->error_site);
  if (reader->offset == read_before)
    return false;  // nothing came
  int rc = SyncWrittenMsgs(writer);
  if (rc != kDosOk)
    RunError(rc, kSiteFlowSyncNetMail);
  if (late.empty())
    return false;
  BlockFile out;
  rc = BlockOpenAppendIn(*dir, flow, &out);
  if (rc == kDosOk) {
    for (std::size_t i = 0; rc == kDosOk && i < late.size(); ++i)
      rc = TextCopyRange(&reader->file, late[i].start, late[i].end, &out);
    const int done = BlockAppendDone(&out);
    if (rc == kDosOk)
      rc = done;
  } else if (IsGone(rc)) {
    ReplaceFile r;
    bool kept_access = true;
    rc = WriteKept(*dir, flow, reader, late, named, &r, &kept_access) ? ReplaceCommit(&r)
                                                                      : kAccessDenied;
    if (rc != kDosOk)
      ReplaceAbandon(&r);
  }
  if (rc != kDosOk)
    RunError(rc, kSiteFlowKeepLate);
  return true;
}

}  // namespace

FlowOutcome ConvertFlowFile(NewFileDir* dir, const SharedName& flow, OutgoingMsg* msg,
                            const OutgoingMsg& poll, MsgWriter* writer) {
  Text flow_path = dir->dos;  // for the warnings
  flow_path.Append('\\');
  flow_path.Append(flow.dos);

  // 1. A regular file only, and one that can be erased once converted:
  // one that cannot would have its messages made again and again.
  FlowReader reader;
  FileId opened;
  int rc = FlowReaderOpenIn(*dir, flow, &reader, &opened);
  if (IsGone(rc))
    return kFlowGone;
  if (rc != kDosOk)
    return OpenRefused(*dir, flow, rc);
  if (SharedFileErasableIn(*dir, flow, opened) != kDosOk) {
    Close(&reader);
    return kFlowNotErasable;
  }

  std::vector<Extent> kept;
  FileId named;
  int to_send = 0;      // lines of the file read so far that ask for a file
  bool polled = false;  // the poll message is written, once for the call
  for (;;) {
    // 2. The lines, to the physical end; a file that lists nothing to send
    // so far asks the mailer to call the node all the same. A tosser that
    // appends lines later finds that poll written once, and the lines sent.
    to_send += ConvertLines(flow_path, &reader, msg, writer, &kept);
    if (reader.error != kDosOk)
      return ReadFailed(&reader, writer);
    if (to_send == 0 && !polled) {
      WriteAttachMsg(poll, writer);
      polled = true;
    }

    // 3. The messages must outlast a crash before their flow file goes.
    rc = SyncWrittenMsgs(writer);
    if (rc != kDosOk)
      RunError(rc, kSiteFlowSyncNetMail);

    // 4. Still the file read, and no byte more?
    Under now = LookAgain(*dir, flow, opened, reader, &named);
    if (now == Under::kSame && !kept.empty() && !OnlyKept(kept, named.size)) {
      // 5. The kept lines are made ready beside it, and step 4 is made
      // again immediately before they take its name: a line appended
      // meanwhile is read, not replaced.
      ReplaceFile r;
      bool kept_access = true;
      if (!WriteKept(*dir, flow, &reader, kept, named, &r, &kept_access)) {
        Close(&reader);
        return kFlowEraseFailed;
      }
      now = LookAgain(*dir, flow, opened, reader, &named);
      if (now == Under::kSame) {
        rc = ReplaceCommit(&r);
        if (rc != kDosOk) {
          ReplaceAbandon(&r);
          Close(&reader);
          return kFlowEraseFailed;
        }
        if (!kept_access)
          WarnAccessLost(flow_path);
        ConvertLate(dir, flow, flow_path, &reader, msg, writer, named);
        Close(&reader);
        return kFlowKept;
      }
      ReplaceAbandon(&r);
    }
    if (now == Under::kSame)
      break;
    if (now == Under::kGone) {
      // Another program has taken the file away: nothing is left to erase.
      Close(&reader);
      return kFlowErased;
    }
    if (now == Under::kAppended) {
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
    if (rc != kDosOk)
      return OpenRefused(*dir, flow, rc);
  }

  // 5. Erased, or left as it is when it holds only the lines that cannot be
  // converted; either in the directory it was read from. Lines written into
  // the file read after the look, before the erase, are converted from it.
  if (!kept.empty()) {
    Close(&reader);
    return kFlowKept;
  }
  rc = EraseSharedFile(dir, flow, named);
  if (rc != kDosOk && !IsGone(rc)) {
    Close(&reader);
    return kFlowEraseFailed;
  }
  const bool late_kept =
      rc == kDosOk && ConvertLate(dir, flow, flow_path, &reader, msg, writer, named);
  Close(&reader);
  return late_kept ? kFlowKept : kFlowErased;
}
