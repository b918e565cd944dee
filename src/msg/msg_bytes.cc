// The bytes of one message; see msg_bytes.h.
#include "msg/msg_bytes.h"

#include <cstring>

#include "msg/version.h"
#include "platform/dos/clock.h"
#include "platform/dos/dos_error.h"
#include "platform/files/text_file.h"
#include "platform/run/run_error.h"
#include "text/text_utils.h"

namespace {

constexpr uint16_t kWriterAttributes = kMsgPrivate | kMsgKillSent | kMsgLocal;

}  // namespace

void FillMsgHeader(const OutgoingMsg& msg, const NodeAddress& own, const Text& date_text,
                   MsgHeader* h) {
  // Each text field is cleared behind its text as it is stored, so only the
  // fields the writer does not set are cleared apart.
  StoreHeaderText(h->FromUserName, sizeof h->FromUserName, msg.FromName);
  StoreHeaderText(h->ToUserName, sizeof h->ToUserName, msg.ToName);
  StoreHeaderText(h->Subject, sizeof h->Subject, msg.Subject);
  StoreHeaderText(h->DateTime, sizeof h->DateTime, date_text);
  h->TimesRead = 0;
  h->Cost = 0;
  std::memset(h->Fill, 0, sizeof h->Fill);
  h->ReplyTo = 0;
  h->NextReply = 0;
  h->OrigNode = own.Node;
  h->OrigNet = own.Net;
  h->DestNode = msg.Dest.Node;
  h->DestNet = msg.Dest.Net;
  // No base in use holds any of these bits, so the sum sets them.
  h->Attribute = static_cast<uint16_t>(msg.AttributeBase + kWriterAttributes);
}

void MsgKludgeLines(const OutgoingMsg& msg, const NodeAddress& own,
                    const MsgOptions& options, int16_t number, KludgeLines* out) {
  KludgeParams k;
  k.dest = msg.Dest;
  k.orig = own;
  k.intl_always = options.IntlAlways;
  k.flags = msg.FlagsKludge;
  if (options.HostReader && !msg.ReaderFlags.empty()) {
    // One FLAGS line: the flavour first, then what the mark asks.
    k.flags = msg.ReaderFlags;
    if (!msg.FlagsKludge.empty()) {
      k.flags.Append(' ');
      k.flags.Append(msg.FlagsKludge);
    }
  }
  k.msgid = options.MsgId;
  if (k.msgid) {
    DosTime time;
    DosDate date;
    GetTimeAndDate(&time, &date);
    k.msgid_serial = MsgIdSerial(time, date, number);
  }
  BuildKludgeLines(k, out);
}

void MsgPieces::Add(const void* p, std::size_t count) {
  std::memcpy(bytes + n, p, count);
  n += count;
}

void AddTearLine(MsgPieces* pieces) {
  LineBuffer tear;
  Text line("\n\r--- via Dovrake v");
  line.Append(kVersion);
  LineToBuffer(line, &tear);
  pieces->Add(tear.bytes, tear.count);
}

// Every failure while the message is being written removes the temporary
// file before the run ends, so nothing of the message is left behind.
void AbandonMsg(NewFile* nf, int err, uint32_t site) {
  NewFileAbandon(nf);
  RunError(err, site);
}

void PutMsgBytes(NewFile* nf, const void* bytes, std::size_t count) {
  int err = BlockWrite(&nf->file, bytes, count);
  if (err != kDosOk)
    AbandonMsg(nf, err, kSiteWriterWrite);
}

void AppendWithText(const Text& path, NewFile* nf) {
  TextFile text;
  int err = TextOpenRead(path, &text);
  if (err != kDosOk)
    AbandonMsg(nf, err, kSiteWriterTextOpen);
  for (;;) {
    bool eof = false;
    err = TextEof(&text, &eof);
    if (err != kDosOk)
      AbandonMsg(nf, err, kSiteWriterTextRead);
    if (eof)
      break;
    Text line;
    err = TextReadLine(&text, &line);
    if (err != kDosOk)
      AbandonMsg(nf, err, kSiteWriterTextRead);
    LineBuffer buf;
    LineToBuffer(line, &buf);
    PutMsgBytes(nf, buf.bytes, buf.count);
  }
  err = TextClose(&text);
  if (err != kDosOk)
    AbandonMsg(nf, err, kSiteWriterTextClose);
}
