// The header's file form, field by field, and the cut of its text fields.
#include "msg/msg_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The explicit length keeps embedded NULs, which a string built from the pointer alone would stop
// at.
std::string Bytes(const unsigned char* p, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Numbers are chosen with unlike low and high bytes where possible, so a swapped byte order or two
// exchanged fields changes the expected bytes.
TEST(MsgHeaderTest, EveryFieldAtItsOffsetLowByteFirst) {
  MsgHeader h;
  ClearMsgHeader(&h);
  StoreHeaderText(h.FromUserName, sizeof h.FromUserName, Text("ARCmail"));
  StoreHeaderText(h.ToUserName, sizeof h.ToUserName, Text("SysOp"));
  StoreHeaderText(h.Subject, sizeof h.Subject, Text("C:\\OUT\\00680038.SU0"));
  StoreHeaderText(h.DateTime, sizeof h.DateTime, Text("05 Mar 91  14:07:09"));
  h.TimesRead = 0x0102;
  h.DestNode = 56;
  h.OrigNode = -1;
  h.Cost = 0x0304;
  h.OrigNet = 280;
  h.DestNet = 104;
  for (int i = 0; i < 8; ++i)
    h.Fill[i] = static_cast<unsigned char>(0xF0 + i);
  h.ReplyTo = 0x0506;
  h.Attribute = 0x0593;
  h.NextReply = 0x0708;

  unsigned char b[kMsgHeaderSize];
  // The 0xEE filling makes a byte that MsgHeaderToBytes leaves unwritten show up in the
  // comparisons below, which together cover offsets 0 to 189.
  std::memset(b, 0xEE, sizeof b);
  MsgHeaderToBytes(h, b);

  EXPECT_EQ(Bytes(b + 0, 36), std::string("ARCmail") + std::string(29, '\0'));
  EXPECT_EQ(Bytes(b + 36, 36), std::string("SysOp") + std::string(31, '\0'));
  EXPECT_EQ(Bytes(b + 72, 72),
            std::string("C:\\OUT\\00680038.SU0") + std::string(53, '\0'));
  // The date text has 19 characters, so with its NUL it fills the 20-byte field exactly.
  EXPECT_EQ(Bytes(b + 144, 20), std::string("05 Mar 91  14:07:09") + '\0');
  // The length 12 is given because the zero high byte of DestNode would otherwise end the string
  // after three bytes.
  const std::string numbers(
      "\x02\x01"   // TimesRead
      "\x38\x00"   // DestNode 56
      "\xFF\xFF"   // OrigNode -1
      "\x04\x03"   // Cost
      "\x18\x01"   // OrigNet 280
      "\x68\x00",  // DestNet 104
      12);
  EXPECT_EQ(Bytes(b + 164, 12), numbers);
  EXPECT_EQ(Bytes(b + 176, 8), "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7");
  // ReplyTo, Attribute and NextReply follow Fill, so 0x0593 appears as 93 05 at offset 186.
  EXPECT_EQ(Bytes(b + 184, 6), std::string("\x06\x05\x93\x05\x08\x07", 6));

  // Reading the bytes and writing them again must lose nothing; the values checked afterwards show
  // that the fields also hold the right numbers in memory.
  MsgHeader back;
  MsgHeaderFromBytes(b, &back);
  unsigned char again[kMsgHeaderSize];
  MsgHeaderToBytes(back, again);
  EXPECT_EQ(Bytes(again, sizeof again), Bytes(b, sizeof b));
  EXPECT_EQ(back.OrigNode, -1);
  EXPECT_EQ(back.DestNet, 104);
  EXPECT_EQ(back.Attribute, 0x0593);
}

TEST(MsgHeaderTest, NegativeNumbersReadBackSigned) {
  unsigned char b[kMsgHeaderSize] = {};
  b[166] = 0xFF;  // DestNode 0xFFFF
  b[167] = 0xFF;
  // Low byte first, 00 80 is 0x8000, the lowest 16-bit signed value.
  b[174] = 0x00;  // DestNet 0x8000
  b[175] = 0x80;
  MsgHeader h;
  MsgHeaderFromBytes(b, &h);
  EXPECT_EQ(h.DestNode, -1);
  EXPECT_EQ(h.DestNet, -32768);
}

// Every field keeps a NUL at its end: a value is cut to the width less one.
TEST(MsgHeaderTest, TextFieldsAreCutToLeaveANul) {
  struct Case {
    std::size_t width;
    std::size_t value_length;
    std::size_t stored;
  } cases[] = {
      {36, 34, 34}, {36, 35, 35}, {36, 36, 35},  {36, 200, 35},
      {72, 71, 71}, {72, 72, 71}, {72, 100, 71}, {72, 0, 0},
  };
  // The letters run through the alphabet, so the comparison shows which characters were kept, and
  // the 'x' filling shows whether the rest of the width was really set to NUL.
  for (const Case& c : cases) {
    std::string value;
    for (std::size_t i = 0; i < c.value_length; ++i)
      value += static_cast<char>('A' + i % 26);
    char field[72];
    std::memset(field, 'x', sizeof field);
    StoreHeaderText(field, c.width, Text(value));
    std::string expected =
        value.substr(0, c.stored) + std::string(c.width - c.stored, '\0');
    EXPECT_EQ(std::string(field, c.width), expected)
        << "width " << c.width << ", value of " << c.value_length;
  }
}

}  // namespace
