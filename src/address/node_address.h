// The FidoNet node address and the text forms the program reads: the address
// typed after SEND, GET and POLL or listed in BOMB.LST, the own address of the
// ADDRESS keyword with the zone of PRIMARY_ZONE, and the eight hex digits of a
// flow file's base name.
//
// A typed or listed address is taken strictly: zone, net, node and point are
// plain decimal numbers (digits only, no sign, no blanks), a zone lies in
// 1..32767 and net, node and point in 0..32767. Anything else is no address,
// so a typo never sends mail to the net's host or to a wrapped number.
#ifndef DOVRAKE_ADDRESS_NODE_ADDRESS_H_
#define DOVRAKE_ADDRESS_NODE_ADDRESS_H_

#include <cstdint>

#include "text/text.h"

struct NodeAddress {
  uint16_t Zone = 0;
  int16_t Net = 0;
  int16_t Node = 0;
  int16_t Point = 0;  // 0: the node itself
};

constexpr uint16_t kHighestZone = 32767;

// [zone:]net/node[.point][@domain]. Without a zone the address is in
// default_zone; a domain is accepted and ignored. Returns whether the address
// is usable: every part well formed and in range, the zone (typed or default)
// not 0, and the net not 0. *out holds the address when usable, zeros when not.
bool ParseNodeAddress(const Text& text, uint16_t default_zone, NodeAddress* out);

// The own address of the ADDRESS keyword, in the same forms and by the same
// rule as ParseNodeAddress. Sets Net, Node and Point and leaves Zone alone;
// *zone_given is the zone written in front, or 0 when none was. Returns
// whether the address is usable; when not, Net, Node and Point are 0.
bool ParseOwnAddress(const Text& text, NodeAddress* out, uint16_t* zone_given);

// A zone of PRIMARY_ZONE: a plain decimal number from 1 to 32767, or false.
bool ParseZone(const Text& text, uint16_t* zone);

// Net from positions 1-4, node from positions 5-8 of a flow file's base name,
// hex digits 0-9 and A-F; any other character, or a missing one, counts 0.
// Zone and Point are left alone.
void DecodeFloName(const Text& base_name, NodeAddress* out);

#endif  // DOVRAKE_ADDRESS_NODE_ADDRESS_H_
