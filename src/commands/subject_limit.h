// What a path must be to go whole and safe into a stored attach message's
// subject.
//
// Its length: the Subject field holds 71 characters and a NUL. A longer path
// cut to fit would name a file that does not exist, and two paths alike in
// their first 71 characters would become one message.
//
// Its characters: a mailer or tosser reads a blank in a subject as the end
// of one file name and the start of the next, and a control byte (below
// 0x20, and DEL) as text for the terminal or the line, so a path holding
// either is never sent.
#ifndef DOVRAKE_COMMANDS_SUBJECT_LIMIT_H_
#define DOVRAKE_COMMANDS_SUBJECT_LIMIT_H_

#include <cstddef>
#include <string_view>

#include "msg/msg_header.h"
#include "text/text.h"

constexpr std::size_t kMaxSubjectChars = sizeof(MsgHeader::Subject) - 1;

inline bool SubjectFits(const Text& subject) {
  return subject.size() <= kMaxSubjectChars;
}

inline bool IsBlankOrControl(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F;
}

inline bool SubjectIsPlain(const Text& subject) {
  for (char c : subject.view()) {
    if (IsBlankOrControl(c))
      return false;
  }
  return true;
}

// s for a line on the console: every control byte as "\x" and two hex
// digits ("\x1b"), so that none reaches the terminal.
inline Text ShownEscaped(std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  Text out;
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      const char esc[4] = {'\\', 'x', kHex[u >> 4], kHex[u & 0xF]};
      out.Append(std::string_view(esc, 4));
    } else {
      out.Append(c);
    }
  }
  return out;
}

#endif  // DOVRAKE_COMMANDS_SUBJECT_LIMIT_H_
