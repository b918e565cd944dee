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

#include <string_view>

#include "msg/date_text.h"
#include "msg/kludges.h"
#include "msg/msg_bytes.h"
#include "msg/msg_header.h"
#include "msg/msg_index.h"
#include "msg/msg_lines.h"
#include "msg/msg_place.h"
#include "platform/dos/clock.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/files/block_file.h"
#include "platform/files/new_file_dir.h"
#include "platform/run/console.h"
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

// The NetMail directory as the writer fills it: found at the first message
// and held open, with its names kept current (new_file_dir.h).
// One that cannot be found now has no names, and the writing of the message
// reports it.
NewFileDir* NetMail(MsgWriter* w) {
  if (w->NetMail.fd < 0) {
    NewFileDirOpen(Text(w->NetMailDir), &w->NetMail);
    // What a killed run left goes before this run writes beside it.
    NewFileDirRemoveLeftTemps(&w->NetMail);
  }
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

// Step 5: names the complete file nf name, that of number; should another
// program take the name between the check and the commit, the message goes
// to the next free number, and a new "Creating" line names it. In a batch
// that number comes after every number given out so far. Returns the number
// used, and *name is its name.
int16_t CommitMsg(MsgWriter* w, NewFile* nf, int16_t number, Text* name,
                  char flavour_letter, const MsgHeader& h, bool batch) {
  for (;;) {
    int err = NewFileCommitIn(NetMail(w), nf, DiskName(*w, *name));
    if (err == kDosOk)
      return number;
    if (err != kFileExists)
      AbandonMsg(nf, err, kSiteWriterCommit);
    number = batch ? w->NextNumber : Following(number);
    if (!FindFreeNumber(w, &number, name)) {
      NewFileAbandon(nf);
      StopNoFreeNumber();
    }
    PrintCreatingLine(flavour_letter, number, h);
    if (batch)
      w->NextNumber = Following(number);
  }
}

// The messages that wait for their names: their bytes written out (their
// write-back started when each was written), flushed to disk, then each
// named.
void NamePending(MsgWriter* w) {
  NewFileDir* dir = NetMail(w);
  NewFile nf;  // each unnamed file in turn
  if (w->Pending.size() > 1) {
    for (const PendingMsg& p : w->Pending) {
      nf.file = p.File;
      NewFileAwaitWriteBack(*dir, nf);
    }
  }
  for (const PendingMsg& p : w->Pending) {
    nf.file = p.File;
    int err = NewFileFlushIn(dir, &nf, DiskName(*w, p.Name));
    if (err != kDosOk)
      AbandonMsg(&nf, err, kSiteWriterCommit);
  }
  for (PendingMsg& p : w->Pending) {
    nf.file = p.File;
    nf.flushed = true;
    CommitMsg(w, &nf, p.Number, &p.Name, p.FlavourLetter, p.Header, true);
  }
  w->Pending.clear();
}

}  // namespace

int16_t NextMsgNumber(const DirText& dir) {
  int16_t highest = 0;
  Text pattern = dir;
  pattern.Append("\\*.MSG");
  DirSearch search;
  DirSearchStartNames(pattern, 0, &search);
  DirEntry e;
  while (DirSearchNext(&search, &e)) {
    // The part of the name before its first "."; a name that is no number
    // counts 0, "$1F" counts 31.
    std::size_t dot = e.Name.view().find('.');
    Text base = dot == std::string_view::npos
                    ? e.Name
                    : LeftStr(static_cast<uint8_t>(dot), e.Name);
    int16_t v = StrToInt(base);
    if (v > highest)
      highest = v;
  }
  // 32767 + 1 wraps to -32768, which the writer takes as no number left.
  return Following(highest);
}

void MsgWriterOpen(const DirText& netmail_dir, const NodeAddress& own,
                   const MsgOptions& options, MsgWriter* w) {
  MsgWriterClose(w);
  w->NetMailDir = netmail_dir;
  w->OwnAddress = own;
  w->Options = options;
  w->NextNumber = NextMsgNumber(netmail_dir);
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
  MsgHeader h;
  FillHeader(msg, w, &h);

  const DupKey key = DupKeyOf(h);
  if (FindDuplicateMsg(&w->StoredMsgs, w->NetMailDir, key, DestPlace(msg),
                       w->OwnAddress.Zone)) {
    PrintDuplicateLines(msg.Subject, h);
    ++w->Duplicates;
    return;
  }

  // The number actually used: the next one, or the first free one after it
  // when another program has taken it. The check comes before the "Creating"
  // line so that the line names the file that will exist.
  int16_t number = w->NextNumber;
  Text name;
  if (!FindFreeNumber(w, &number, &name)) {
    // The messages announced so far are there when the run stops.
    NamePending(w);
    StopNoFreeNumber();
  }
  PrintCreatingLine(msg.FlavourLetter, number, h);
  ++w->MsgsMade;

  NewFile nf;
  int err = NewFileBeginIn(NetMail(w), &nf);
  if (err != kDosOk)
    AbandonMsg(&nf, err, kSiteWriterBegin);

  MsgPieces pieces;
  MsgHeaderToBytes(h, pieces.bytes);
  pieces.n = kMsgHeaderSize;
  KludgeLines kludges;
  MsgKludgeLines(msg, w->OwnAddress, w->Options, number, &kludges);
  pieces.Add(kludges.bytes, kludges.n);
  if (msg.WithText) {
    // The header and the kludges are in the file before the text's lines are
    // printed and read, so that a failing write stops the run there.
    PutMsgBytes(&nf, pieces.bytes, pieces.n);
    pieces.n = 0;
    AppendWithText(msg.WithTextPath, &nf);
  }
  if (msg.TearLine)
    AddTearLine(&pieces);
  // A reader on this host expects the text to end with a NUL, an empty one
  // too.
  if (w->Options.HostReader)
    pieces.Add("", 1);
  if (pieces.n > 0)
    PutMsgBytes(&nf, pieces.bytes, pieces.n);

  if (w->GroupCommit && nf.host_temp[0] == '\0') {
    // The name waits for the batch; the number is given out now, and the
    // duplicate check sees the message from now on.
    NewFileStartWriteBack(w->NetMail, nf);
    AddStoredMsg(&w->StoredMsgs, w->NetMailDir, name, key, DestPlace(msg));
    w->NextNumber = Following(number);
    if (w->Pending.empty())
      w->Pending.reserve(kGroupCommitBatch);
    PendingMsg& p = w->Pending.emplace_back();
    p.File = nf.file;
    p.Number = number;
    p.Name = name;
    p.FlavourLetter = msg.FlavourLetter;
    p.Header = h;
    if (w->Pending.size() >= kGroupCommitBatch)
      NamePending(w);
    return;
  }
  number = CommitMsg(w, &nf, number, &name, msg.FlavourLetter, h, false);
  AddStoredMsg(&w->StoredMsgs, w->NetMailDir, name, key, DestPlace(msg));
  w->NextNumber = Following(number);
}

int SyncWrittenMsgs(MsgWriter* w) {
  NamePending(w);
  if (w->NetMail.fd < 0)
    return SyncDirectory(Text(w->NetMailDir));
  return NewFileDirSync(&w->NetMail);
}
