// The stored message header and its exact 190-byte file form.
//
// The conversion goes field by field through fixed offsets rather than
// copying the record, so the file form does not depend on the compiler's
// layout or the host's byte order.
#include "msg/msg_header.h"

#include <cstring>

namespace {

// Offsets of the fields in the file form.
constexpr std::size_t kFromOffset = 0;
constexpr std::size_t kToOffset = 36;
constexpr std::size_t kSubjectOffset = 72;
constexpr std::size_t kDateOffset = 144;
// Each offset is the one before plus that field's width: the 20-byte date at 144 puts this at 164,
// and the last field at 188 ends at 190, which is kMsgHeaderSize. A changed width moves every
// offset after it.
constexpr std::size_t kTimesReadOffset = 164;
constexpr std::size_t kDestNodeOffset = 166;
constexpr std::size_t kOrigNodeOffset = 168;
constexpr std::size_t kCostOffset = 170;
// The nets run origin first, the nodes above destination first; the two pairs must not be put in
// the same order.
constexpr std::size_t kOrigNetOffset = 172;
constexpr std::size_t kDestNetOffset = 174;
constexpr std::size_t kFillOffset = 176;
constexpr std::size_t kReplyToOffset = 184;
constexpr std::size_t kAttributeOffset = 186;
constexpr std::size_t kNextReplyOffset = 188;

// Stores 0x1234 as 0x34, then 0x12. Nothing is checked against the buffer's end, so at + 1 must
// lie within it.
void Put16(unsigned char* out, std::size_t at, uint16_t v) {
  out[at] = static_cast<unsigned char>(v & 0xFF);
  out[at + 1] = static_cast<unsigned char>(v >> 8);
}

uint16_t Get16(const unsigned char* in, std::size_t at) {
  return static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
}

}  // namespace

void ClearMsgHeader(MsgHeader* h) {
  std::memset(h, 0, sizeof(*h));
}

// Every one of the 190 bytes is set, so out need not be cleared first. Text fields go out at full
// width, with whatever follows their NUL.
void MsgHeaderToBytes(const MsgHeader& h, unsigned char out[kMsgHeaderSize]) {
  std::memcpy(out + kFromOffset, h.FromUserName, sizeof h.FromUserName);
  std::memcpy(out + kToOffset, h.ToUserName, sizeof h.ToUserName);
  std::memcpy(out + kSubjectOffset, h.Subject, sizeof h.Subject);
  std::memcpy(out + kDateOffset, h.DateTime, sizeof h.DateTime);
  Put16(out, kTimesReadOffset, h.TimesRead);
  // The cast keeps the bits of a negative number: -1 is stored as FF FF and read back as -1.
  Put16(out, kDestNodeOffset, static_cast<uint16_t>(h.DestNode));
  Put16(out, kOrigNodeOffset, static_cast<uint16_t>(h.OrigNode));
  Put16(out, kCostOffset, h.Cost);
  Put16(out, kOrigNetOffset, static_cast<uint16_t>(h.OrigNet));
  Put16(out, kDestNetOffset, static_cast<uint16_t>(h.DestNet));
  std::memcpy(out + kFillOffset, h.Fill, sizeof h.Fill);
  Put16(out, kReplyToOffset, h.ReplyTo);
  Put16(out, kAttributeOffset, h.Attribute);
  Put16(out, kNextReplyOffset, h.NextReply);
}

// The array size in the parameter is not enforced, so the caller must have 190 bytes. Text is
// copied as found and no NUL is added: a field filled to its end has none, and a reader must stop
// at the field's width, as DupKeyOf does.
void MsgHeaderFromBytes(const unsigned char in[kMsgHeaderSize], MsgHeader* h) {
  std::memcpy(h->FromUserName, in + kFromOffset, sizeof h->FromUserName);
  std::memcpy(h->ToUserName, in + kToOffset, sizeof h->ToUserName);
  std::memcpy(h->Subject, in + kSubjectOffset, sizeof h->Subject);
  std::memcpy(h->DateTime, in + kDateOffset, sizeof h->DateTime);
  h->TimesRead = Get16(in, kTimesReadOffset);
  h->DestNode = static_cast<int16_t>(Get16(in, kDestNodeOffset));
  h->OrigNode = static_cast<int16_t>(Get16(in, kOrigNodeOffset));
  h->Cost = Get16(in, kCostOffset);
  h->OrigNet = static_cast<int16_t>(Get16(in, kOrigNetOffset));
  h->DestNet = static_cast<int16_t>(Get16(in, kDestNetOffset));
  // Kept as read, so converting a header back to bytes reproduces these eight unchanged.
  std::memcpy(h->Fill, in + kFillOffset, sizeof h->Fill);
  h->ReplyTo = Get16(in, kReplyToOffset);
  h->Attribute = Get16(in, kAttributeOffset);
  h->NextReply = Get16(in, kNextReplyOffset);
}
