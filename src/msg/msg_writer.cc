// The attach message writer's sequence (the header, the duplicate check,
// the number, the file, its name) and the numbering of message files; the
// bytes of a message are made in msg_bytes.cc, its console lines in
// msg_lines.cc.
//
// A message is never visible half-written: it is written in full into a
// hidden temporary file of the NetMail directory, flushed, and only then given
// its name N.MSG, in a step that never replaces a file of that name. A name
// that another program took after the number was found is passed by for the
// next free one, and no number above 32767 is ever used.
#include "msg/msg_writer.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "msg/date_text.h"
#include "msg/kludges.h"
#include "msg/msg_bytes.h"
#include "msg/msg_header.h"
#include "msg/msg_index.h"
#include "msg/msg_lines.h"
#include "msg/msg_place.h"
#include "msg/stored_msgs.h"
#include "platform/dos/clock.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/files/block_file.h"
#include "platform/files/new_file_dir.h"
#include "platform/run/console.h"
#include "platform/run/current_dir.h"
#include "platform/run/end_stop.h"
#include "platform/run/run_control.h"
#include "platform/run/run_error.h"
#include "text/text_utils.h"

namespace {

constexpr int32_t kHighestMsgNumber = 32767;

int16_t Following(int16_t n) {
  return static_cast<int16_t>(static_cast<uint16_t>(n) + 1);
}

Text MsgName(int16_t number) {
  Text name = IntToStr(number);
  name.Append(".MSG");
  return name;
}

// The NetMail directory as the writer fills it: found when the writer is
// opened and held open, with its names kept current (new_file_dir.h); found
// again should it not have been there then. One that cannot be found now
// has no names, and the writing of the message reports it.
void OpenNetMail(MsgWriter* w) {
  NewFileDirOpen(Text(w->NetMailDir), &w->NetMail);
  // What a killed run left goes before this run writes beside it.
  NewFileDirRemoveLeftTemps(&w->NetMail);
}

NewFileDir* NetMail(MsgWriter* w) {
  if (w->NetMail.fd < 0)
    OpenNetMail(w);
  return &w->NetMail;
}

// Moves *number up to the first number whose file does not exist, and
// gives that file's name. False when that would pass 32767 (a number below 1
// has already passed it).
bool FindFreeNumber(MsgWriter* w, int16_t* number, Text* name) {
  NewFileDir* dir = NetMail(w);
  for (int32_t n = *number; n >= 1 && n <= kHighestMsgNumber; ++n) {
    *name = MsgName(static_cast<int16_t>(n));
    if (!NewFileDirHas(*dir, *name)) {
      *number = static_cast<int16_t>(n);
      return true;
    }
  }
  return false;
}

[[noreturn]] void StopNoFreeNumber() {
  WriteEmptyLine();
  WriteLine("*** ERROR:  No free NetMail message number (32767 reached).");
  WriteEmptyLine();
  EndStop(StopKind::kNoFreeNumber);
}

// The date text of the second, built once for all the messages of it.
const Text& DateTextOf(MsgWriter* w, const DosTime& time, const DosDate& date) {
  if (w->LastDateText.empty() || time.Second != w->LastTime.Second ||
      time.Minute != w->LastTime.Minute || time.Hour != w->LastTime.Hour ||
      date.Day != w->LastDate.Day || date.Month != w->LastDate.Month ||
      date.Year != w->LastDate.Year) {
    w->LastTime = time;
    w->LastDate = date;
    w->LastDateText = MsgDateText(time, date);
  }
  return w->LastDateText;
}

// The header of msg, complete but for nothing. A reader on this host takes
// bit 10 for "direct", so it is left clear for one.
void FillHeader(const OutgoingMsg& msg, MsgWriter* w, MsgHeader* h) {
  DosTime time;
  DosDate date;
  GetTime(&time);
  GetDate(&date);
  FillMsgHeader(msg, w->OwnAddress, DateTextOf(w, time, date), h);
  if (w->Options.HostReader)
    h->Attribute = static_cast<uint16_t>(h->Attribute & ~kMsgBit10);
}

// The name a message gets on disk: name itself, or in lower case.
Text DiskName(const MsgWriter& w, const Text& name) {
  return w.LowerNames ? LowerCase(name) : name;
}

MsgPlace DestPlace(const OutgoingMsg& msg) {
  MsgPlace place;
  place.zone = msg.Dest.Zone;
  place.point = msg.Dest.Point;
  return place;
}

// Names the complete file nf name, that of *number; should another program
// take the name between the check and the commit, the message goes to the
// next free number after every number given out so far. *number and *name
// are the number and name used; false, with the file removed, when no
// number is left for it.
bool CommitMsg(MsgWriter* w, NewFile* nf, int16_t* number, Text* name) {
  for (;;) {
    int err = NewFileCommitIn(NetMail(w), nf, DiskName(*w, *name));
    if (err == kDosOk)
      return true;
    if (err != kFileExists)
      AbandonMsg(nf, err, kSiteWriterCommit);
    *number = w->NextNumber;
    if (!FindFreeNumber(w, number, name)) {
      NewFileAbandon(nf);
      return false;
    }
    w->NextNumber = Following(*number);
  }
}

// The waiting message p as a file to flush or commit.
void AsNewFile(const PendingMsg& p, NewFile* nf) {
  nf->file = p.File;
  nf->host_temp[0] = '\0';
  if (!p.HostTemp.empty() && p.HostTemp.size() < sizeof nf->host_temp)
    std::memcpy(nf->host_temp, p.HostTemp.c_str(), p.HostTemp.size() + 1);
}

// The messages that wait for their names: their bytes written out (their
// write-back started when each was written), flushed to disk, then each
// named; then their console lines, in one write.
void NamePending(MsgWriter* w) {
  if (w->Pending.empty() && w->LinesAfterPending.empty())
    return;
  NewFileDir* dir = NetMail(w);
  NewFile nf;  // each waiting file in turn
  if (w->Pending.size() > 1) {
    for (const PendingMsg& p : w->Pending) {
      AsNewFile(p, &nf);
      NewFileAwaitWriteBack(*dir, nf);
    }
  }
  for (PendingMsg& p : w->Pending) {
    AsNewFile(p, &nf);
    int err = NewFileFlushIn(dir, &nf, DiskName(*w, p.Name));
    if (err != kDosOk)
      AbandonMsg(&nf, err, kSiteWriterCommit);
  }
  HeldLines lines;
  lines.console.reserve(w->Pending.size() * 64);
  lines.logged.reserve(w->Pending.size() * 64);
  for (PendingMsg& p : w->Pending) {
    AsNewFile(p, &nf);
    nf.flushed = true;
    int16_t number = p.Number;
    if (!CommitMsg(w, &nf, &number, &p.Name)) {
      // The messages named so far are there, and so are their lines; the
      // rest are not made.
      WriteLines(lines.console, lines.logged);
      StopNoFreeNumber();
    }
    lines.Append(p.LinesBefore);
    if (!p.Announced || number != p.Number)
      AddCreatingLine(p.FlavourLetter, number, p.Header, &lines);
    ++w->MsgsMade;
    lines.Append(p.LinesAfter);
  }
  lines.Append(w->LinesAfterPending);
  w->Pending.clear();
  w->LinesAfterPending.clear();
  WriteLines(lines.console, lines.logged);
}

// The lines due now: after the last message waiting, or at once when none
// waits.
void AddDueLines(MsgWriter* w, const HeldLines& lines) {
  if (w->Pending.empty())
    WriteLines(lines.console, lines.logged);
  else
    w->LinesAfterPending.Append(lines);
}

// Step 2, with a batch named early when the host has no descriptor left to
// open a stored message.
bool IsDuplicate(MsgWriter* w, const DupKey& key, const MsgPlace& place) {
  for (;;) {
    const DupCheck found =
        FindDuplicateMsg(&w->StoredMsgs, NetMail(w), key, place, w->OwnAddress.Zone);
    if (found != DupCheck::kNoDescriptor)
      return found == DupCheck::kFound;
    if (w->Pending.empty())
      RunError(kTooManyOpenFiles, kSiteWriterStoredOpen);
    NamePending(w);
  }
}

// Smaller batches from here on: the host had descriptors for waiting files
// but for no more, and the run needs a few for its other files.
void LowerBatchLimit(MsgWriter* w) {
  const std::size_t held = w->Pending.size();
  w->BatchLimit = held > 4 ? held - held / 4 : 1;
}

}  // namespace

void MsgWriterOpen(const DirText& netmail_dir, const NodeAddress& own,
                   const MsgOptions& options, CommitMode mode, MsgWriter* w) {
  MsgWriterClose(w);
  w->NetMailDir = netmail_dir;
  w->OwnAddress = own;
  w->Options = options;
  w->Mode = mode;
  w->BatchLimit = mode == CommitMode::kGroup ? kGroupCommitBatch : 1;
  // The one read of the directory's names serves the numbering now, and the
  // duplicate index and every new name later. A directory that cannot be
  // found now has no names, and the writing of the first message reports it.
  OpenNetMail(w);
  StoredMsgWalk walk;
  StoredMsgWalkStart(&w->NetMail, false, &walk);
  w->NextNumber = NextStoredNumber(walk);
  // 1.MSG may be left to a tosser that keeps its high-water mark there, as
  // the tossers on this host do.
  if ((options.KeepMsg1 || options.HostReader) && w->NextNumber == 1)
    w->NextNumber = 2;
  w->LowerNames =
      options.HostReader &&
      !(UpperCase(GetEnvVar(Text("DOVRAKE_NAME_CASE"))) == std::string_view("UPPER"));
}

void MsgWriterClose(MsgWriter* w) {
  for (PendingMsg& p : w->Pending)
    BlockClose(&p.File);
  NewFileDirClose(&w->NetMail);
  *w = MsgWriter();
}

void WriteAttachMsg(const OutgoingMsg& msg, MsgWriter* w) {
  // 1. The header.
  MsgHeader h;
  FillHeader(msg, w, &h);

  // 2. The duplicate check.
  const DupKey key = DupKeyOf(h);
  if (IsDuplicate(w, key, DestPlace(msg))) {
    HeldLines lines;
    AddDuplicateLines(msg.Subject, h, &lines);
    AddDueLines(w, lines);
    ++w->Duplicates;
    return;
  }

  // The temporary file; when the waiting ones have taken every descriptor,
  // they are named now.
  NewFile nf;
  int err = NewFileBeginIn(NetMail(w), &nf);
  if (err == kTooManyOpenFiles && !w->Pending.empty()) {
    LowerBatchLimit(w);
    NamePending(w);
    err = NewFileBeginIn(NetMail(w), &nf);
  }
  if (err != kDosOk)
    AbandonMsg(&nf, err, kSiteWriterBegin);

  // 3. The number: the next one, or the first free one after it when another
  // program has taken it.
  int16_t number = w->NextNumber;
  Text name;
  if (!FindFreeNumber(w, &number, &name)) {
    // The messages made so far are there when the run stops.
    NewFileAbandon(&nf);
    NamePending(w);
    StopNoFreeNumber();
  }
  if (w->Pending.empty())
    w->Pending.reserve(w->BatchLimit);
  PendingMsg& p = w->Pending.emplace_back();
  p.Number = number;
  p.Name = name;
  p.FlavourLetter = msg.FlavourLetter;
  p.Header = h;
  std::swap(p.LinesBefore, w->LinesAfterPending);

  // 4. The bytes.
  MsgPieces pieces;
  MsgHeaderToBytes(h, pieces.bytes);
  pieces.n = kMsgHeaderSize;
  KludgeLines kludges;
  MsgKludgeLines(msg, w->OwnAddress, w->Options, number, &kludges);
  pieces.Add(kludges.bytes, kludges.n);
  if (msg.WithText) {
    // The header and the kludges are in the file before the text's lines are
    // read, so that a failing write stops the run there.
    PutMsgBytes(&nf, pieces.bytes, pieces.n);
    pieces.n = 0;
    const Text shown = UpperCase(msg.WithTextPath);
    if (!FileExists(msg.WithTextPath)) {
      AddTextMissingLines(shown, &p.LinesAfter);
    } else {
      AddAppendingLines(shown, &p.LinesAfter);
      if (shown == "CON") {
        // The user is to type the text: the prompt, and the lines before
        // it, are on screen first.
        HeldLines lines;
        std::swap(lines, p.LinesBefore);
        AddCreatingLine(p.FlavourLetter, number, h, &lines);
        lines.Append(p.LinesAfter);
        p.LinesAfter.clear();
        p.Announced = true;
        WriteLines(lines.console, lines.logged);
      }
      AppendWithText(msg.WithTextPath, &nf);
    }
  }
  if (msg.TearLine)
    AddTearLine(&pieces);
  // A reader on this host expects the text to end with a NUL, an empty one
  // too.
  if (w->Options.HostReader)
    pieces.Add("", 1);
  if (pieces.n > 0)
    PutMsgBytes(&nf, pieces.bytes, pieces.n);

  // 5. The message waits for its batch; the number is given out now, and
  // the duplicate check sees the message from now on.
  NewFileStartWriteBack(w->NetMail, nf);
  p.File = nf.file;
  p.HostTemp = nf.host_temp;
  AddStoredMsg(&w->StoredMsgs, w->NetMailDir, name, key, DestPlace(msg));
  w->NextNumber = Following(number);
  if (w->Pending.size() >= w->BatchLimit)
    NamePending(w);
}

void CommitWaitingMsgs(MsgWriter* w) {
  NamePending(w);
}

int SyncWrittenMsgs(MsgWriter* w) {
  NamePending(w);
  if (w->NetMail.fd < 0)
    return SyncDirectory(Text(w->NetMailDir));
  return NewFileDirSync(&w->NetMail);
}
