// The bytes of one message as the writer stores them: the 190-byte header
// filled from the message record, and the text after it, in this order: the
// kludge lines (kludges.h), the lines of a WITH text, the tear line.
//
// Calling sequence (the writer's): FillMsgHeader; once the number is known,
// MsgHeaderToBytes into a MsgPieces and MsgKludgeLines after it; with a WITH
// text, PutMsgBytes of the pieces so far and, when it exists, AppendWithText; AddTearLine
// for the sysop's messages; PutMsgBytes of what is gathered. A failure to write the new
// file or to read the WITH text removes the new file (AbandonMsg) and ends the run with
// the run-time error report.
#ifndef DOVRAKE_MSG_MSG_BYTES_H_
#define DOVRAKE_MSG_MSG_BYTES_H_

#include <cstddef>
#include <cstdint>

#include "address/node_address.h"
#include "msg/kludges.h"
#include "msg/msg_header.h"
#include "msg/outgoing_msg.h"
#include "platform/files/new_file.h"
#include "text/text.h"

// The header of msg from own, dated date_text: the names and the subject cut
// to their fields, origin from own, destination from msg.Dest (a point's
// boss node), and the attribute base plus Private, KillSent and Local.
void FillMsgHeader(const OutgoingMsg& msg, const NodeAddress& own, const Text& date_text,
                   MsgHeader* h);

// The kludge lines of msg from own, which is to get number (the MSGID serial
// is taken from the clock and the number).
void MsgKludgeLines(const OutgoingMsg& msg, const NodeAddress& own,
                    const MsgOptions& options, int16_t number, KludgeLines* out);

// The pieces of a message that are known before the file is written (the
// header, the kludge lines, and the tear line when no text comes between),
// gathered so that they reach the file in one write.
struct MsgPieces {
  unsigned char bytes[kMsgHeaderSize + sizeof(KludgeLines::bytes) + Text::kCapacity + 2];
  std::size_t n = 0;
  void Add(const void* p, std::size_t count);
};

// LF, CR, "--- via Dovrake v1.50" and CR.
void AddTearLine(MsgPieces* pieces);

// Writes count bytes into the new message file nf.
void PutMsgBytes(NewFile* nf, const void* bytes, std::size_t count);
// Removes the new message file and ends the run with err at site.
[[noreturn]] void AbandonMsg(NewFile* nf, int err, uint32_t site);

// The lines of the text file path, which exists, each at most 255 characters
// and a CR, appended to nf; CON is the console.
void AppendWithText(const Text& path, NewFile* nf);

#endif  // DOVRAKE_MSG_MSG_BYTES_H_
