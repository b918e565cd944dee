// The longest path a stored attach message carries whole: its Subject field
// holds 71 characters and a NUL. A longer path cut to fit would name a file
// that does not exist, and two paths alike in their first 71 characters
// would become one message.
#ifndef DOVRAKE_COMMANDS_SUBJECT_LIMIT_H_
#define DOVRAKE_COMMANDS_SUBJECT_LIMIT_H_

#include <cstddef>

#include "msg/msg_header.h"
#include "text/text.h"

constexpr std::size_t kMaxSubjectChars = sizeof(MsgHeader::Subject) - 1;

inline bool SubjectFits(const Text& subject) {
  return subject.size() <= kMaxSubjectChars;
}

#endif  // DOVRAKE_COMMANDS_SUBJECT_LIMIT_H_
