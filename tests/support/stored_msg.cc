// Building and taking apart stored message files; see stored_msg.h.
#include "support/stored_msg.h"

#include <algorithm>

namespace {

// Converts between a message's bytes and its fields at fixed offsets in a 190-byte header.
// StoredMsgBytes starts from 190 NULs and overwrites them through Put and Put16, which keep the
// length, so the body appended last begins at 190. ParseStoredMsg checks the length once, which
// lets U16, S16 and Field read the header without checks of their own.
void Put(std::string* m, std::size_t at, std::size_t width, std::string_view value) {
  m->replace(at, std::min(value.size(), width), value.substr(0, width));
}

// Reads a little-endian 16-bit field.
int U16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
int S16(const std::string& b, std::size_t at) {
  int v = U16(b, at);
  // Values from 0x8000 up are negative: 0xFFFF is 65535 - 65536 = -1.
  return v >= 0x8000 ? v - 0x10000 : v;
}
std::string Field(const std::string& b, std::size_t at, std::size_t width) {
  std::string f = b.substr(at, width);
  std::size_t nul = f.find('\0');
  return nul == std::string::npos ? f : f.substr(0, nul);
}

}  // namespace

void Put16(std::string* bytes, std::size_t at, unsigned value) {
  (*bytes)[at] = static_cast<char>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string StoredMsgBytes(std::string_view subject_field, int net, int node,
                           unsigned attribute, std::string_view body,
                           std::string_view from) {
  std::string m(190, '\0');
  // From and to get at most 35 of their 36 bytes, so a NUL always ends them; the subject may fill
  // all 72 and then has none.
  Put(&m, 0, 35, from);
  Put(&m, 36, 35, "SysOp");
  Put(&m, 72, 72, subject_field);
  Put(&m, 144, 19, "05 Mar 91  14:07:09");
  Put16(&m, 166, static_cast<unsigned>(node));
  Put16(&m, 174, static_cast<unsigned>(net));
  Put16(&m, 186, attribute);
  return m.append(body);
}

bool ParseStoredMsg(const std::string& bytes, StoredMsg* m) {
  if (bytes.size() < 190)
    return false;
  m->from = Field(bytes, 0, 36);
  m->to = Field(bytes, 36, 36);
  m->subject = Field(bytes, 72, 72);
  m->date = Field(bytes, 144, 20);
  m->times_read = U16(bytes, 164);
  m->dest_node = S16(bytes, 166);
  m->orig_node = S16(bytes, 168);
  m->cost = U16(bytes, 170);
  m->orig_net = S16(bytes, 172);
  m->dest_net = S16(bytes, 174);
  m->fill = bytes.substr(176, 8);
  m->reply_to = U16(bytes, 184);
  m->attribute = static_cast<unsigned>(U16(bytes, 186));
  m->next_reply = U16(bytes, 188);
  m->body = bytes.substr(190);
  m->raw = bytes;
  return true;
}
