// The FidoNet node address and the three text forms the program reads:
// zone:net/node as typed after SEND, GET and POLL or in BOMB.LST, net/node of
// the ADDRESS keyword, and the eight hex digits of a flow file's base name.
//
// Fields that do not fit are stored modulo their width, as the stored message
// header and the console lines expect (net 0xFFFF reads and prints as -1).
#ifndef DOVRAKE_ADDRESS_NODE_ADDRESS_H_
#define DOVRAKE_ADDRESS_NODE_ADDRESS_H_

#include <cstdint>

#include "text/text.h"

struct NodeAddress {
  uint8_t Zone = 0;
  int16_t Net = 0;
  int16_t Node = 0;
  int16_t Point = 0;
};

// zone:net/node. A zone that is missing or 0 (after the 8-bit cut) becomes
// default_zone. Returns whether the address is usable: zone and net not 0.
bool ParseNodeAddress(const Text& text, uint8_t default_zone, NodeAddress* out);

// net/node for the node's own address; no validity test. Zone is left alone.
void ParseNetNode(const Text& text, NodeAddress* out);

// Net from positions 1-4, node from positions 5-8 of a flow file's base name,
// hex digits 0-9 and A-F; any other character, or a missing one, counts 0.
// Zone and Point are left alone.
void DecodeFloName(const Text& base_name, NodeAddress* out);

#endif  // DOVRAKE_ADDRESS_NODE_ADDRESS_H_
