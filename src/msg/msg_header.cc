// The stored message header and its exact 190-byte file form.
#include "msg/msg_header.h"

#include <cstring>

MsgHeader g_msg_header;

void ClearMsgHeader(MsgHeader* h) {
  std::memset(h, 0, sizeof(*h));
}

void MsgHeaderToBytes(const MsgHeader& h, unsigned char out[kMsgHeaderSize]) {
  (void)h;
  std::memset(out, 0, kMsgHeaderSize);
}

void MsgHeaderFromBytes(const unsigned char in[kMsgHeaderSize], MsgHeader* h) {
  (void)in;
  ClearMsgHeader(h);
}
