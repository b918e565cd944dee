// The three text forms of a node address: zone:net/node, net/node and the
// eight hex digits of a flow file's base name.
#include "address/node_address.h"

#include <gtest/gtest.h>

namespace {

// A record whose every field holds something, so that a field a parser should
// set but does not, or one it should leave alone but clears, shows.
NodeAddress Stale() {
  NodeAddress a;
  a.Zone = 7;
  a.Net = 999;
  a.Node = 999;
  a.Point = 9;
  return a;
}

TEST(NodeAddressTest, ParseNodeAddress) {
  struct Case {
    const char* text;
    uint8_t default_zone;
    uint8_t zone;
    int16_t net, node;
    bool valid;
  } cases[] = {
      {"1:234/56", 2, 1, 234, 56, true},
      {"234/56", 2, 2, 234, 56, true},
      {":234/56", 2, 2, 234, 56, true},
      {"0:234/56", 2, 2, 234, 56, true},
      {"256:234/56", 2, 2, 234, 56, true},
      {"512:234/56", 2, 2, 234, 56, true},
      {"300:234/56", 2, 44, 234, 56, true},
      {"1:234", 2, 1, 0, 0, false},
      {"234", 2, 2, 0, 234, false},
      {"1:/56", 2, 1, 0, 56, false},
      {"1:0/56", 2, 1, 0, 56, false},
      {"56/1:234", 2, 2, 0, 0, false},
      {"1:234/", 2, 1, 234, 0, true},
      {"1:234/abc", 2, 1, 234, 0, true},
      {"1:234/56.7", 2, 1, 234, 0, true},
      {"1:-234/56", 2, 1, -234, 56, true},
      {"1:65536/56", 2, 1, 0, 56, false},
      {"1:65537/56", 2, 1, 1, 56, true},
      {"1:234/40000", 2, 1, 234, -25536, true},
      {" 1: $EA/+56", 2, 1, 234, 56, true},  // every field takes every number form
      {"1:234/56 ", 2, 1, 234, 0, true},
      {"", 2, 2, 0, 0, false},
      {"234/56", 0, 0, 234, 56, false},
      {"0:234/56", 0, 0, 234, 56, false},
      {"3:234/56", 0, 3, 234, 56, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " default zone " << int(c.default_zone));
    NodeAddress a = Stale();
    EXPECT_EQ(ParseNodeAddress(Text(c.text), c.default_zone, &a), c.valid);
    EXPECT_EQ(a.Zone, c.zone);
    EXPECT_EQ(a.Net, c.net);
    EXPECT_EQ(a.Node, c.node);
    EXPECT_EQ(a.Point, 0);
  }
}

TEST(NodeAddressTest, ParseNetNode) {
  struct Case {
    const char* text;
    int16_t net, node;
  } cases[] = {
      {"1234/567", 1234, 567},
      {"1234", 1234, 1234},
      {"/567", 0, 567},
      {"1234/", 1234, 0},
      {"1:234/56", 0, 56},
      {"", 0, 0},
      {"/", 0, 0},
      {"-1/$FFFF", -1, -1},
      {"1/2/3", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NodeAddress a = Stale();
    ParseNetNode(Text(c.text), &a);
    EXPECT_EQ(a.Zone, 7);  // the zone comes from elsewhere
    EXPECT_EQ(a.Net, c.net);
    EXPECT_EQ(a.Node, c.node);
    EXPECT_EQ(a.Point, 0);
  }
}

TEST(NodeAddressTest, DecodeFloName) {
  struct Case {
    const char* base_name;
    int16_t net, node;
  } cases[] = {
      {"00680038", 104, 56},
      {"0068003a", 104, 48},  // small letters are no digits
      {"0068G038", 104, 56},
      {"FFFFFFFF", -1, -1},
      {"8000000F", -32768, 15},
      {"12345678", 0x1234, 0x5678},
      {"00680038FF", 104, 56},  // past the eighth character nothing counts
      // A short name: each missing position counts 0 where it stands.
      {"0068003", 104, 48},
      {"006", 96, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base_name);
    NodeAddress a = Stale();
    DecodeFloName(Text(c.base_name), &a);
    EXPECT_EQ(a.Net, c.net);
    EXPECT_EQ(a.Node, c.node);
    EXPECT_EQ(a.Zone, 7);
    EXPECT_EQ(a.Point, 9);
  }
}

}  // namespace
