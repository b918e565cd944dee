// The attach message writer and the numbering of message files.
//
// A message is never visible half-written: it is written in full into a
// hidden temporary file of the NetMail directory, flushed, and only then given
// its name N.MSG, in a step that never replaces a file of that name. A name
// that another program took after the number was found is passed by for the
// next free one, and no number above 32767 is ever used.
#include "msg/msg_writer.h"

#include <cstring>
#include <string_view>

#include "msg/date_text.h"
#include "msg/kludges.h"
#include "msg/msg_header.h"
#include "msg/msg_index.h"
#include "msg/msg_place.h"
#include "platform/block_file.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/exit_status.h"
#include "platform/new_file_dir.h"
#include "platform/run_control.h"
#include "platform/run_error.h"
#include "platform/text_file.h"
#include "text/text_utils.h"

namespace {

constexpr int32_t kHighestMsgNumber = 32767;
constexpr uint16_t kWriterAttributes = kMsgPrivate | kMsgKillSent | kMsgLocal;

// A console line longer than a text can be: the duplicate lines print the
// subject in full after their own words.
struct LineBuilder {
  char buf[512];
  std::size_t n = 0;
  LineBuilder& Add(std::string_view s) {
    std::size_t count = s.size() < sizeof buf - n ? s.size() : sizeof buf - n;
    std::memcpy(buf + n, s.data(), count);
    n += count;
    return *this;
  }
  // In decimal, as IntToStr writes it.
  LineBuilder& Add(int32_t v) {
    char digits[12];
    std::size_t at = sizeof digits;
    uint32_t m = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
      digits[--at] = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m != 0);
    if (v < 0)
      digits[--at] = '-';
    return Add(std::string_view(digits + at, sizeof digits - at));
  }
  std::string_view view() const { return std::string_view(buf, n); }
};

std::string_view FlavourWord(char letter) {
  switch (letter) {
    case 'H':
      return "HOLD";
    case 'D':
      return "DIRECT";
    case 'C':
      return "CRASH";
    case 'I':
      return "IMMEDIATE";
    default:
      return "NORMAL";
  }
}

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
  if (w->NetMail.fd < 0)
    NewFileDirOpen(Text(w->NetMailDir), &w->NetMail);
  return &w->NetMail;
}

// Moves *number up to the first number whose file does not exist. False when
// that would pass 32767 (a number below 1 has already passed it).
bool FindFreeNumber(MsgWriter* w, int16_t* number) {
  NewFileDir* dir = NetMail(w);
  for (int32_t n = *number; n >= 1 && n <= kHighestMsgNumber; ++n) {
    if (!NewFileDirHas(*dir, MsgName(static_cast<int16_t>(n)))) {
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

void PrintCreatingLine(char flavour_letter, int16_t number, const MsgHeader& h) {
  WriteLine(LineBuilder()
                .Add("Creating ")
                .Add(FlavourWord(flavour_letter))
                .Add(" MSG attach file ")
                .Add(number)
                .Add(".MSG for (")
                .Add(h.DestNet)
                .Add("/")
                .Add(h.DestNode)
                .Add(")")
                .view());
}

void PrintDuplicateLines(const Text& subject, const MsgHeader& h) {
  WriteEmptyLine();
  WriteLine(LineBuilder()
                .Add("NetMail message already exists for (")
                .Add(h.DestNet)
                .Add("/")
                .Add(h.DestNode)
                .Add(")")
                .view());
  WriteLine(
      LineBuilder().Add("with ").Add(subject.view()).Add(" in the subject line.").view());
  WriteEmptyLine();
}

// Every failure while the message is being written removes the temporary
// file before the run ends, so nothing of the message is left behind.
[[noreturn]] void Fail(NewFile* nf, int err, uint32_t site) {
  NewFileAbandon(nf);
  RunError(err, site);
}

void Put(NewFile* nf, const void* bytes, std::size_t count) {
  int err = BlockWrite(&nf->file, bytes, count);
  if (err != kDosOk)
    Fail(nf, err, kSiteWriterWrite);
}

// The pieces of a message that are known before the file is written (the
// header, the kludge lines, and the tear line when no text comes between),
// gathered so that they reach the file in one write.
struct MsgPieces {
  unsigned char bytes[kMsgHeaderSize + sizeof(KludgeLines::bytes) + Text::kCapacity + 1];
  std::size_t n = 0;
  void Add(const void* p, std::size_t count) {
    std::memcpy(bytes + n, p, count);
    n += count;
  }
};

void AddTearLine(MsgPieces* pieces) {
  LineBuffer tear;
  LineToBuffer(Text("\n\r--- via Dovrake v1.50"), &tear);
  pieces->Add(tear.bytes, tear.count);
}

// The lines of the WITH text, each with a CR; CON is the console.
void AppendWithText(const Text& path, NewFile* nf) {
  Text shown = UpperCase(path);
  if (!FileExists(path)) {
    WriteEmptyLine();
    WriteLine(LineBuilder()
                  .Add("Message text ")
                  .Add(shown.view())
                  .Add(" does not exist.")
                  .view());
    return;
  }
  WriteLine(LineBuilder()
                .Add("Appending ")
                .Add(shown.view())
                .Add(" to NetMail Message.")
                .view());
  WriteEmptyLine();
  if (shown == "CON") {
    WriteEmptyLine();
    WriteLine("Now enter your NetMail message.  End each line with a carriage return.");
    WriteLine("On a line by itself, press CTRL-Z followed by <ENTER> to save message.");
    WriteEmptyLine();
  }
  TextFile text;
  int err = TextOpenRead(path, &text);
  if (err != kDosOk)
    Fail(nf, err, kSiteWriterTextOpen);
  for (;;) {
    bool eof = false;
    err = TextEof(&text, &eof);
    if (err != kDosOk)
      Fail(nf, err, kSiteWriterTextRead);
    if (eof)
      break;
    Text line;
    err = TextReadLine(&text, &line);
    if (err != kDosOk)
      Fail(nf, err, kSiteWriterTextRead);
    LineBuffer buf;
    LineToBuffer(line, &buf);
    Put(nf, buf.bytes, buf.count);
  }
  err = TextClose(&text);
  if (err != kDosOk)
    Fail(nf, err, kSiteWriterTextClose);
}

// The date text of the second, built once for all the messages of it.
Text DateTextOf(MsgWriter* w, const DosTime& time, const DosDate& date) {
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

// The header of msg, complete but for nothing.
void FillHeader(const OutgoingMsg& msg, MsgWriter* w, MsgHeader* h) {
  ClearMsgHeader(h);
  StoreHeaderText(h->FromUserName, sizeof h->FromUserName, msg.FromName);
  StoreHeaderText(h->ToUserName, sizeof h->ToUserName, msg.ToName);
  StoreHeaderText(h->Subject, sizeof h->Subject, msg.Subject);
  DosTime time;
  DosDate date;
  GetTime(&time);
  GetDate(&date);
  StoreHeaderText(h->DateTime, sizeof h->DateTime, DateTextOf(w, time, date));
  h->OrigNode = w->OwnAddress.Node;
  h->OrigNet = w->OwnAddress.Net;
  h->DestNode = msg.Dest.Node;
  h->DestNet = msg.Dest.Net;
  // No base in use holds any of these bits, so the sum sets them.
  h->Attribute = static_cast<uint16_t>(msg.AttributeBase + kWriterAttributes);
}

// The kludge lines of msg, which is to get number.
void BuildKludgesFor(const OutgoingMsg& msg, const MsgWriter& w, int16_t number,
                     KludgeLines* out) {
  KludgeParams k;
  k.dest = msg.Dest;
  k.orig = w.OwnAddress;
  k.intl_always = w.Options.IntlAlways;
  k.flags = msg.FlagsKludge;
  k.msgid = w.Options.MsgId;
  if (k.msgid) {
    DosTime time;
    DosDate date;
    GetTime(&time);
    GetDate(&date);
    k.msgid_serial = MsgIdSerial(time, date, number);
  }
  BuildKludgeLines(k, out);
}

MsgPlace DestPlace(const OutgoingMsg& msg) {
  MsgPlace place;
  place.zone = msg.Dest.Zone;
  place.point = msg.Dest.Point;
  return place;
}

// Step 5: names the complete file nf number.MSG; should another program take
// the name between the check and the commit, the message goes to the next
// free number, and a new "Creating" line names it. In a batch that number
// comes after every number given out so far. Returns the number used.
int16_t CommitMsg(MsgWriter* w, NewFile* nf, int16_t number, char flavour_letter,
                  const MsgHeader& h, bool batch) {
  for (;;) {
    int err = NewFileCommitIn(NetMail(w), nf, MsgName(number));
    if (err == kDosOk)
      return number;
    if (err != kFileExists)
      Fail(nf, err, kSiteWriterCommit);
    number = batch ? w->NextNumber : Following(number);
    if (!FindFreeNumber(w, &number)) {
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
    int err = NewFileFlushIn(dir, &nf, MsgName(p.Number));
    if (err != kDosOk)
      Fail(&nf, err, kSiteWriterCommit);
  }
  for (const PendingMsg& p : w->Pending) {
    nf.file = p.File;
    nf.flushed = true;
    CommitMsg(w, &nf, p.Number, p.FlavourLetter, p.Header, true);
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
  // 1.MSG may be left to a tosser that keeps its high-water mark there.
  if (options.KeepMsg1 && w->NextNumber == 1)
    w->NextNumber = 2;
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

  if (FindDuplicateMsg(&w->StoredMsgs, w->NetMailDir, h, DestPlace(msg),
                       w->OwnAddress.Zone)) {
    PrintDuplicateLines(msg.Subject, h);
    return;
  }

  // The number actually used: the next one, or the first free one after it
  // when another program has taken it. The check comes before the "Creating"
  // line so that the line names the file that will exist.
  int16_t number = w->NextNumber;
  if (!FindFreeNumber(w, &number)) {
    // The messages announced so far are there when the run stops.
    NamePending(w);
    StopNoFreeNumber();
  }
  PrintCreatingLine(msg.FlavourLetter, number, h);

  NewFile nf;
  int err = NewFileBeginIn(NetMail(w), &nf);
  if (err != kDosOk)
    Fail(&nf, err, kSiteWriterBegin);

  MsgPieces pieces;
  MsgHeaderToBytes(h, pieces.bytes);
  pieces.n = kMsgHeaderSize;
  KludgeLines kludges;
  BuildKludgesFor(msg, *w, number, &kludges);
  pieces.Add(kludges.bytes, kludges.n);
  if (msg.WithText) {
    // The header and the kludges are in the file before the text's lines are
    // printed and read, so that a failing write stops the run there.
    Put(&nf, pieces.bytes, pieces.n);
    pieces.n = 0;
    AppendWithText(msg.WithTextPath, &nf);
  }
  if (msg.TearLine)
    AddTearLine(&pieces);
  if (pieces.n > 0)
    Put(&nf, pieces.bytes, pieces.n);

  if (w->GroupCommit && nf.host_temp[0] == '\0') {
    // The name waits for the batch; the number is given out now, and the
    // duplicate check sees the message from now on.
    NewFileStartWriteBack(w->NetMail, nf);
    AddStoredMsg(&w->StoredMsgs, w->NetMailDir, MsgName(number), h, DestPlace(msg));
    w->NextNumber = Following(number);
    if (w->Pending.empty())
      w->Pending.reserve(kGroupCommitBatch);
    w->Pending.push_back({nf.file, number, msg.FlavourLetter, h});
    if (w->Pending.size() >= kGroupCommitBatch)
      NamePending(w);
    return;
  }
  number = CommitMsg(w, &nf, number, msg.FlavourLetter, h, false);
  AddStoredMsg(&w->StoredMsgs, w->NetMailDir, MsgName(number), h, DestPlace(msg));
  w->NextNumber = Following(number);
}

int SyncWrittenMsgs(MsgWriter* w) {
  NamePending(w);
  if (w->NetMail.fd < 0)
    return SyncDirectory(Text(w->NetMailDir));
  return NewFileDirSync(&w->NetMail);
}
