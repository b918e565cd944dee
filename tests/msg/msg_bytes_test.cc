// The bytes of one message: the header as the writer fills it from the
// message record, whatever the record held before, and the tear line.
#include "msg/msg_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string HeaderBytes(const MsgHeader& h) {
  unsigned char b[kMsgHeaderSize];
  MsgHeaderToBytes(h, b);
  return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

std::string Field(const std::string& s, std::size_t width) {
  return s + std::string(width - s.size(), '\0');
}

// Every byte of the header, from a record full of old bytes: the texts cut to
// their fields and closed by a NUL, the numbers low byte first, the writer's
// attribute bits added, and every field the writer does not set 0.
TEST(MsgBytesTest, HeaderEveryByte) {
  struct Case {
    std::string from, to, subject;
    int16_t net, node;
    uint16_t base;
    std::string from_field, to_field, subject_field;  // what the fields keep
    std::string numbers;                              // bytes 164 to 189
  } cases[] = {
      {"ARCmail", "SysOp", "C:\\OUT\\00680038.SU0", 104, 56, 0x0412, "ARCmail", "SysOp",
       "C:\\OUT\\00680038.SU0",
       std::string("\0\0\x38\0\x01\0\0\0\x18\x01\x68\0", 12) + std::string(10, '\0') +
           std::string("\x93\x05\0\0", 4)},
      {std::string(40, 'f'), std::string(36, 't'), std::string(100, 's'), -1, 32767,
       0x0C00, std::string(35, 'f'), std::string(35, 't'), std::string(71, 's'),
       std::string("\0\0\xff\x7f\x01\0\0\0\x18\x01\xff\xff", 12) + std::string(10, '\0') +
           std::string("\x81\x0d\0\0", 4)},
      {"", "", "", 0, 0, 0x0400, "", "", "",
       std::string("\0\0\0\0\x01\0\0\0\x18\x01\0\0", 12) + std::string(10, '\0') +
           std::string("\x81\x05\0\0", 4)},
  };
  NodeAddress own;
  own.Zone = 2;
  own.Net = 280;
  own.Node = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    OutgoingMsg m;
    m.FromName = Text(c.from);
    m.ToName = Text(c.to);
    m.Subject = Text(c.subject);
    m.Dest.Zone = 3;
    m.Dest.Net = c.net;
    m.Dest.Node = c.node;
    m.Dest.Point = 7;
    m.AttributeBase = c.base;
    MsgHeader h;
    std::memset(&h, 0xAA, sizeof h);
    FillMsgHeader(m, own, Text("05 Mar 91  14:07:09"), &h);
    EXPECT_EQ(HeaderBytes(h), Field(c.from_field, 36) + Field(c.to_field, 36) +
                                  Field(c.subject_field, 72) +
                                  Field("05 Mar 91  14:07:09", 20) + c.numbers);
  }
}

TEST(MsgBytesTest, TearLineAfterThePiecesBefore) {
  const std::string kludge =
      "\x01"
      "FLAGS IMM\r\n";
  MsgPieces pieces;
  pieces.Add(kludge.data(), kludge.size());
  AddTearLine(&pieces);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pieces.bytes), pieces.n),
            "\x01"
            "FLAGS IMM\r\n\n\r--- via Dovrake v1.50\r");
}

}  // namespace
