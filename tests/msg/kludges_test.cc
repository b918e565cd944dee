// The kludge lines in front of a message text, and the MSGID serial; the
// zone and point that the duplicate check reads back from stored kludges.
#include "msg/kludges.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "msg/msg_place.h"

namespace {

NodeAddress Addr(uint16_t zone, int16_t net, int16_t node, int16_t point = 0) {
  NodeAddress a;
  a.Zone = zone;
  a.Net = net;
  a.Node = node;
  a.Point = point;
  return a;
}

std::string Built(const KludgeParams& k) {
  KludgeLines out;
  BuildKludgeLines(k, &out);
  return std::string(reinterpret_cast<const char*>(out.bytes), out.n);
}

TEST(KludgesTest, LinesInOrderEachEndingInCr) {
  struct Case {
    NodeAddress dest, orig;
    bool intl_always, msgid;
    const char* flags;
    std::string want;
  } cases[] = {
      // The own zone, no point, nothing asked: the FLAGS line alone.
      {Addr(2, 104, 56), Addr(2, 280, 1), false, false, "TFS",
       "\x01"
       "FLAGS TFS\r"},
      {Addr(2, 104, 56), Addr(2, 280, 1), false, false, "", ""},
      // A flag text with its own line end gets no CR more.
      {Addr(2, 104, 56), Addr(2, 280, 1), false, false, "IMM\r\n",
       "\x01"
       "FLAGS IMM\r\n"},
      {Addr(1, 234, 56), Addr(2, 280, 1), false, false, "KFS",
       "\x01INTL 1:234/56 2:280/1\r\x01"
       "FLAGS KFS\r"},
      {Addr(2, 104, 56), Addr(2, 280, 1), true, false, "", "\x01INTL 2:104/56 2:280/1\r"},
      {Addr(2, 280, 5, 7), Addr(2, 280, 1), false, false, "", "\x01TOPT 7\r"},
      {Addr(618, 1, 2, 3), Addr(2, 280, 1, 5), false, false, "TFS",
       "\x01INTL 618:1/2 2:280/1\r\x01"
       "FMPT 5\r\x01TOPT 3\r\x01"
       "FLAGS TFS\r"},
      {Addr(2, 104, 56), Addr(2, 280, 1), false, true, "TFS",
       "\x01MSGID: 2:280/1 0a1b2c3d\r\x01"
       "FLAGS TFS\r"},
      {Addr(2, 104, 56), Addr(2, 280, 1, 5), false, true, "",
       "\x01"
       "FMPT 5\r\x01MSGID: 2:280/1.5 0a1b2c3d\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    KludgeParams k;
    k.dest = c.dest;
    k.orig = c.orig;
    k.intl_always = c.intl_always;
    k.msgid = c.msgid;
    k.msgid_serial = 0x0a1b2c3d;
    k.flags = Text(c.flags);
    EXPECT_EQ(Built(k), c.want);
  }
}

TEST(KludgesTest, FlagsPieceIsCutTo255Bytes) {
  KludgeParams k;
  k.dest = k.orig = Addr(2, 1, 1);
  k.flags = Text(std::string(300, 'F'));
  EXPECT_EQ(Built(k),
            "\x01"
            "FLAGS " +
                std::string(248, 'F') + "\r");
}

// Messages of one second differ by their numbers; one number gives other
// serials at other seconds, repeating only after 2^17 seconds.
TEST(KludgesTest, MsgIdSerialFromTimeAndNumber) {
  const DosDate day{2026, 3, 5};
  std::set<uint32_t> seen;
  for (int16_t n : std::initializer_list<int16_t>{1, 2, 12, 32767})
    EXPECT_TRUE(seen.insert(MsgIdSerial({14, 7, 9, 0}, day, n)).second) << n;
  for (uint8_t s = 10; s < 20; ++s)
    EXPECT_TRUE(seen.insert(MsgIdSerial({14, 7, s, 0}, day, 12)).second);
  // 1 January 1970, 00:00:01 is second 1 of the cycle.
  EXPECT_EQ(MsgIdSerial({0, 0, 1, 0}, {1970, 1, 1}, 5), (1u << 15) | 5u);
  // 2^17 seconds are 1 day, 12:24:32.
  EXPECT_EQ(MsgIdSerial({12, 24, 33, 0}, {1970, 1, 2}, 5), (1u << 15) | 5u);
}

TEST(MsgPlaceTest, ZoneAndPointFromTheKludgesAtTheStart) {
  struct Case {
    std::string text;
    uint16_t zone;
    int16_t point;
  } cases[] = {
      {"", 2, 0},
      {"text\r", 2, 0},
      {"\x01INTL 1:234/56 2:280/1\r", 1, 0},
      {"\x01INTL 618:1/2 2:280/1\r\x01MSGID: 2:280/1 12345678\r\x01TOPT 3\rHi\r", 618, 3},
      {"\x01TOPT 7", 2, 7},                  // the end of the file ends the line
      {"\n\x01INTL 3:1/1 2:1/1\r", 3, 0},    // an LF in front is passed over
      {"\x01INTL  3:1/1  2:1/1 \r", 3, 0},   // extra blanks
      {"Hi\r\x01INTL 3:1/1 2:1/1\r", 2, 0},  // only at the start of the text
      {std::string("\x01"
                   "FLAGS TFS\0\x01INTL 3:1/1 2:1/1\r\0",
                   30),
       2, 0},                               // NUL ends
      {"\x01INTL 1:234 2:280/1\r", 2, 0},   // no address: the own zone
      {"\x01INTL 234/56 2:280/1\r", 2, 0},  // no zone in it
      {"\x01TOPT x\r", 2, 0},
      {"\x01INTLX 3:1/1 2:1/1\r", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MsgPlace p = StoredMsgPlace(
        reinterpret_cast<const unsigned char*>(c.text.data()), c.text.size(), 2);
    EXPECT_EQ(p.zone, c.zone);
    EXPECT_EQ(p.point, c.point);
  }
}

}  // namespace
