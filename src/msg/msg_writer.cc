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

#include "config/config.h"
#include "driver/run_state.h"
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
#include "platform/new_file.h"
#include "platform/run_control.h"
#include "platform/text_file.h"
#include "text/text_utils.h"

namespace {

// Code locations of the run-time error reports of this unit.
constexpr uint32_t kSiteBegin = CodeSite(0x3200, 0x0212);
constexpr uint32_t kSiteWrite = CodeSite(0x3200, 0x0248);
constexpr uint32_t kSiteTextOpen = CodeSite(0x3200, 0x02C6);
constexpr uint32_t kSiteTextRead = CodeSite(0x3200, 0x02F1);
constexpr uint32_t kSiteTextClose = CodeSite(0x3200, 0x0330);
constexpr uint32_t kSiteCommit = CodeSite(0x3200, 0x0365);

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

// The NetMail directory as the writer fills it: found once per run and held
// open, with its names as read at the start plus the messages made since.
// Never destroyed, like the index: nothing needs tearing down at exit.
NewFileDir& g_netmail = *new NewFileDir();

// The directory of g_config.NetMailDir. One that cannot be found now has no
// names, and the writing of the message reports it.
NewFileDir* NetMail() {
  if (g_netmail.fd < 0 || g_netmail.dos.view() != g_config.NetMailDir.view())
    NewFileDirOpen(Text(g_config.NetMailDir), &g_netmail);
  return &g_netmail;
}

// Moves *number up to the first number whose file does not exist. False when
// that would pass 32767 (a number below 1 has already passed it).
bool FindFreeNumber(int16_t* number) {
  NewFileDir* dir = NetMail();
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

void PrintCreatingLine(int16_t number, const MsgHeader& h) {
  WriteLine(LineBuilder()
                .Add("Creating ")
                .Add(FlavourWord(g_run.FlavourLetter))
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
    Fail(nf, err, kSiteWrite);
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
void AppendWithText(NewFile* nf) {
  Text shown = UpperCase(g_run.WithTextPath);
  if (!FileExists(g_run.WithTextPath)) {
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
  int err = TextOpenRead(g_run.WithTextPath, &text);
  if (err != kDosOk)
    Fail(nf, err, kSiteTextOpen);
  for (;;) {
    bool eof = false;
    err = TextEof(&text, &eof);
    if (err != kDosOk)
      Fail(nf, err, kSiteTextRead);
    if (eof)
      break;
    Text line;
    err = TextReadLine(&text, &line);
    if (err != kDosOk)
      Fail(nf, err, kSiteTextRead);
    LineBuffer buf;
    LineToBuffer(line, &buf);
    Put(nf, buf.bytes, buf.count);
  }
  err = TextClose(&text);
  if (err != kDosOk)
    Fail(nf, err, kSiteTextClose);
}

// The date text of the second, built once for all the messages of it.
Text DateTextOf(const DosTime& time, const DosDate& date) {
  static DosTime last_time;
  static DosDate last_date;
  static Text last_text;
  if (last_text.empty() || time.Second != last_time.Second ||
      time.Minute != last_time.Minute || time.Hour != last_time.Hour ||
      date.Day != last_date.Day || date.Month != last_date.Month ||
      date.Year != last_date.Year) {
    last_time = time;
    last_date = date;
    last_text = MsgDateText(time, date);
  }
  return last_text;
}

// Fills the fields that the caller leaves to the writer.
void CompleteHeader(MsgHeader* h, uint16_t attribute_base, const Text& subject,
                    const Text& to_name) {
  StoreHeaderText(h->Subject, sizeof h->Subject, subject);
  DosTime time;
  DosDate date;
  GetTime(&time);
  GetDate(&date);
  h->OrigNode = g_config.OwnAddress.Node;
  h->OrigNet = g_config.OwnAddress.Net;
  h->DestNode = g_run.DestAddress.Node;
  h->DestNet = g_run.DestAddress.Net;
  StoreHeaderText(h->DateTime, sizeof h->DateTime, DateTextOf(time, date));
  if (!g_run.FromSysop)
    StoreHeaderText(h->FromUserName, sizeof h->FromUserName, Text("ARCmail"));
  StoreHeaderText(h->ToUserName, sizeof h->ToUserName, to_name);
  h->TimesRead = 0;
  h->Cost = 0;
  for (unsigned char& b : h->Fill)
    b = 0;
  h->ReplyTo = 0;
  h->NextReply = 0;
  // No base in use holds any of these bits, so the sum sets them.
  h->Attribute = static_cast<uint16_t>(attribute_base + kWriterAttributes);
}

// The kludge lines of the message that is to get number.
void BuildKludgesFor(int16_t number, KludgeLines* out) {
  KludgeParams k;
  k.dest = g_run.DestAddress;
  k.orig = g_config.OwnAddress;
  k.intl_always = g_config.IntlAlways;
  k.flags = g_run.FlagsKludge;
  k.msgid = g_config.MsgId;
  if (k.msgid) {
    DosTime time;
    DosDate date;
    GetTime(&time);
    GetDate(&date);
    k.msgid_serial = MsgIdSerial(time, date, number);
  }
  BuildKludgeLines(k, out);
}

MsgPlace DestPlace() {
  MsgPlace place;
  place.zone = g_run.DestAddress.Zone;
  place.point = g_run.DestAddress.Point;
  return place;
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

void WriteAttachMsg(uint16_t attribute_base, const Text& subject, const Text& to_name) {
  MsgHeader& h = g_msg_header;
  CompleteHeader(&h, attribute_base, subject, to_name);

  if (FindDuplicateMsg(g_config.NetMailDir, h, DestPlace(), g_config.PrimaryZone)) {
    PrintDuplicateLines(subject, h);
    return;
  }

  // The number actually used: the next one, or the first free one after it
  // when another program has taken it. The check comes before the "Creating"
  // line so that the line names the file that will exist.
  int16_t number = g_run.NextMsgNumber;
  if (!FindFreeNumber(&number))
    StopNoFreeNumber();
  PrintCreatingLine(number, h);

  NewFile nf;
  int err = NewFileBeginIn(NetMail(), &nf);
  if (err != kDosOk)
    Fail(&nf, err, kSiteBegin);

  MsgPieces pieces;
  MsgHeaderToBytes(h, pieces.bytes);
  pieces.n = kMsgHeaderSize;
  KludgeLines kludges;
  BuildKludgesFor(number, &kludges);
  pieces.Add(kludges.bytes, kludges.n);
  if (g_run.WithText) {
    // The header and the kludge are in the file before the text's lines are
    // printed and read, so that a failing write stops the run there.
    Put(&nf, pieces.bytes, pieces.n);
    pieces.n = 0;
    AppendWithText(&nf);
  }
  if (g_run.FromSysop)
    AddTearLine(&pieces);
  if (pieces.n > 0)
    Put(&nf, pieces.bytes, pieces.n);

  // Should another program take the name between the check and the commit,
  // the complete message goes to the next free number, and a new "Creating"
  // line names it.
  for (;;) {
    err = NewFileCommitIn(NetMail(), &nf, MsgName(number));
    if (err == kDosOk)
      break;
    if (err != kFileExists)
      Fail(&nf, err, kSiteCommit);
    number = Following(number);
    if (!FindFreeNumber(&number)) {
      NewFileAbandon(&nf);
      StopNoFreeNumber();
    }
    PrintCreatingLine(number, h);
  }

  AddStoredMsg(g_config.NetMailDir, MsgName(number), h, DestPlace());
  g_run.NextMsgNumber = Following(number);
}

int SyncWrittenMsgs() {
  if (g_netmail.fd < 0 || g_netmail.dos.view() != g_config.NetMailDir.view())
    return SyncDirectory(Text(g_config.NetMailDir));
  return NewFileDirSync(&g_netmail);
}
