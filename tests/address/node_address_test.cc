// The text forms of a node address: the strict [zone:]net/node[.point] of
// typed and listed addresses and of ADDRESS, the zone of PRIMARY_ZONE, and the
// eight hex digits of a flow file's base name.
#include "address/node_address.h"

#include <gtest/gtest.h>

#include <utility>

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
    uint16_t default_zone;
    bool valid;
    uint16_t zone = 0;  // an unusable address is all zero
    int16_t net = 0, node = 0, point = 0;
  } cases[] = {
      {"1:234/56", 2, true, 1, 234, 56, 0},
      {"234/56", 2, true, 2, 234, 56, 0},
      {"2:280/1.5", 2, true, 2, 280, 1, 5},
      {"280/1.5", 2, true, 2, 280, 1, 5},
      {"2:280/1.0", 2, true, 2, 280, 1, 0},  // point 0 is the node itself
      {"1:234/56@fidonet", 2, true, 1, 234, 56, 0},
      {"1:234/56.7@fidonet", 2, true, 1, 234, 56, 7},
      {"234/56@", 2, true, 2, 234, 56, 0},
      {"618:1/2", 2, true, 618, 1, 2, 0},  // zones are no longer kept in 8 bits
      {"300:234/56", 2, true, 300, 234, 56, 0},
      {"32767:32767/32767.32767", 2, true, 32767, 32767, 32767, 32767},
      {"1:234/0", 2, true, 1, 234, 0, 0},  // the net's host
      {"001:0234/056", 2, true, 1, 234, 56, 0},
      {"3:234/56", 0, true, 3, 234, 56, 0},
      // Not plain decimal numbers in range: no address at all.
      {"1:234/abc", 2, false},
      {"2:234/56x", 2, false},
      {"2:280/abc", 2, false},
      {"1:234/56.", 2, false},
      {"1:234/56.x", 2, false},
      {"1:234/56.7.8", 2, false},
      {"1:234/", 2, false},
      {"1:/56", 2, false},
      {"1:234", 2, false},
      {"234", 2, false},
      {"56/1:234", 2, false},
      {":234/56", 2, false},
      {"0:234/56", 2, false},
      {"32768:1/1", 2, false},
      {"2:99999/1", 2, false},
      {"1:65537/56", 2, false},
      {"1:32768/56", 2, false},
      {"1:234/32768", 2, false},
      {"1:234/56.32768", 2, false},
      {"1:-234/56", 2, false},
      {"1:+234/56", 2, false},
      {"1:$EA/56", 2, false},
      {" 1:234/56", 2, false},
      {"1:234/56 ", 2, false},
      {"1:0/56", 2, false},  // net 0 names no net
      {"1:2:3/4", 2, false},
      {"", 2, false},
      {"@fidonet", 2, false},
      {"234/56", 0, false},  // no zone and no default zone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " default zone " << c.default_zone);
    NodeAddress a = Stale();
    EXPECT_EQ(ParseNodeAddress(Text(c.text), c.default_zone, &a), c.valid);
    EXPECT_EQ(a.Zone, c.zone);
    EXPECT_EQ(a.Net, c.net);
    EXPECT_EQ(a.Node, c.node);
    EXPECT_EQ(a.Point, c.point);
  }
}

TEST(NodeAddressTest, ParseOwnAddress) {
  struct Case {
    const char* text;
    bool valid;
    uint16_t zone_given;
    int16_t net, node, point;
  } cases[] = {
      {"280/1", true, 0, 280, 1, 0},   {"2:280/1", true, 2, 280, 1, 0},
      {"280/1.5", true, 0, 280, 1, 5}, {"2:280/1.5@FIDONET", true, 2, 280, 1, 5},
      {"GARBAGE", false, 0, 0, 0, 0},  {"1234", false, 0, 0, 0, 0},
      {"0:280/1", false, 0, 0, 0, 0},  {"280/X", false, 0, 0, 0, 0},
      {"0/5", false, 0, 0, 0, 0},      {"", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    NodeAddress a = Stale();
    uint16_t zone_given = 99;
    EXPECT_EQ(ParseOwnAddress(Text(c.text), &a, &zone_given), c.valid);
    EXPECT_EQ(a.Zone, 7);  // the zone comes from PRIMARY_ZONE
    EXPECT_EQ(zone_given, c.zone_given);
    EXPECT_EQ(a.Net, c.net);
    EXPECT_EQ(a.Node, c.node);
    EXPECT_EQ(a.Point, c.point);
  }
}

TEST(NodeAddressTest, ParseZone) {
  const std::pair<const char*, uint16_t> valid[] = {
      {"1", 1}, {"2", 2}, {"618", 618}, {"300", 300}, {"32767", 32767}};
  for (const auto& [text, zone] : valid) {
    uint16_t z = 0;
    EXPECT_TRUE(ParseZone(Text(text), &z)) << text;
    EXPECT_EQ(z, zone) << text;
  }
  for (const char* text : {"0", "32768", "65538", "-1", "TWO", "", "2X", "$2"}) {
    uint16_t z = 99;
    EXPECT_FALSE(ParseZone(Text(text), &z)) << text;
    EXPECT_EQ(z, 99) << text;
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
