// Stored message files in the tests: building one as another program (or an
// earlier run) leaves it, and taking one apart to check what a run wrote.
#ifndef DOVRAKE_TESTS_SUPPORT_STORED_MSG_H_
#define DOVRAKE_TESTS_SUPPORT_STORED_MSG_H_

#include <cstddef>
#include <string>
#include <string_view>

// Writes a 16-bit number low byte first at bytes[at] and bytes[at + 1].
void Put16(std::string* bytes, std::size_t at, unsigned value);

// The bytes of a stored message as another program (or an earlier run)
// leaves it: to "SysOp", dated 05 Mar 91  14:07:09, body after the header.
// subject_field is the Subject field as far as given (up to 72 bytes, NUL
// bytes of its own included); the rest of it and of every text field is NUL.
// Numbers are stored low byte first. 0x0591 is an unsent attach, as the
// conversion writes it.
std::string StoredMsgBytes(std::string_view subject_field, int net, int node,
                           unsigned attribute = 0x0591, std::string_view body = "",
                           std::string_view from = "ARCmail");

// A stored message file split into its header fields and its body. Text
// fields hold the bytes before the field's first NUL (all of them when there
// is none); numbers are read low byte first.
struct StoredMsg {
  std::string from, to, subject, date;
  int times_read = 0, cost = 0, reply_to = 0, next_reply = 0;
  int dest_net = 0, dest_node = 0, orig_net = 0, orig_node = 0;  // 16-bit signed
  unsigned attribute = 0;
  std::string fill;  // the 8 unused bytes
  std::string body;  // every byte after the 190-byte header
  std::string raw;   // the whole file
};
// False when bytes is shorter than the 190-byte header.
bool ParseStoredMsg(const std::string& bytes, StoredMsg* m);

#endif  // DOVRAKE_TESTS_SUPPORT_STORED_MSG_H_
