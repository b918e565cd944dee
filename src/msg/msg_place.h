// Where a stored message goes beyond the net and node of its header: the
// destination zone, from its INTL kludge, and the destination point, from its
// TOPT kludge. The duplicate check reads them only for the few stored messages
// whose subject, net and node already match the new one.
//
// Only the kludge lines at the start of the text are looked at: lines that
// begin with 0x01 (an LF in front is passed over), each ending at a CR; the
// first other line, a NUL, or the end of the bytes ends them. The word may
// be followed by a blank or a colon ("INTL:", "TOPT:"). A message
// without INTL is in own_zone; one without TOPT goes to the node itself.
#ifndef DOVRAKE_MSG_MSG_PLACE_H_
#define DOVRAKE_MSG_MSG_PLACE_H_

#include <cstddef>
#include <cstdint>

struct MsgPlace {
  uint16_t zone = 0;
  int16_t point = 0;
  bool operator==(const MsgPlace& o) const { return zone == o.zone && point == o.point; }
};

// The bytes after the 190-byte header, as many as were read.
MsgPlace StoredMsgPlace(const unsigned char* text, std::size_t n, uint16_t own_zone);

#endif  // DOVRAKE_MSG_MSG_PLACE_H_
