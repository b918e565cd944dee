// The stored message header: 190 bytes at the start of every N.MSG file,
// 16-bit numbers low byte first whatever the host's byte order.
//
// MsgHeader is a plain record; MsgHeaderToBytes and MsgHeaderFromBytes convert
// it to and from its exact file form. Text fields are stored with
// StoreHeaderText, which keeps a NUL at the end of every field, as the mailers
// and tossers that read these files expect.
#ifndef DOVRAKE_MSG_MSG_HEADER_H_
#define DOVRAKE_MSG_MSG_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/text.h"

constexpr std::size_t kMsgHeaderSize = 190;

// Attribute bits by their FTS-0001 names; bit 10 has no name there.
enum MsgAttr : uint16_t {
  kMsgPrivate = 0x0001,
  kMsgCrash = 0x0002,
  kMsgSent = 0x0008,
  kMsgFileAttached = 0x0010,
  kMsgKillSent = 0x0080,
  kMsgLocal = 0x0100,
  kMsgHoldForPickup = 0x0200,
  kMsgBit10 = 0x0400,
  kMsgFileRequest = 0x0800,
};

struct MsgHeader {
  char FromUserName[36];
  char ToUserName[36];
  char Subject[72];
  char DateTime[20];
  uint16_t TimesRead;
  int16_t DestNode;
  int16_t OrigNode;
  uint16_t Cost;
  int16_t OrigNet;
  int16_t DestNet;
  unsigned char Fill[8];
  uint16_t ReplyTo;
  uint16_t Attribute;
  uint16_t NextReply;
};

void ClearMsgHeader(MsgHeader* h);
void MsgHeaderToBytes(const MsgHeader& h, unsigned char out[kMsgHeaderSize]);
void MsgHeaderFromBytes(const unsigned char in[kMsgHeaderSize], MsgHeader* h);

// Stores value into a text field of width bytes: at most width - 1 bytes of
// it (35 for a name, 71 for the subject, 19 for the date), then NUL bytes to
// the end of the field, so the field always ends in a NUL.
// In line: a message's four fields are stored this way, and at a call with
// the field's width known the clearing needs no call of the C library.
inline void StoreHeaderText(char* field, std::size_t width, const Text& value) {
  if (width == 0)
    return;
  const std::size_t n = value.size() < width - 1 ? value.size() : width - 1;
  std::memset(field, 0, width);
  if (n > 0)
    std::memcpy(field, value.ch, n);
}

#endif  // DOVRAKE_MSG_MSG_HEADER_H_
