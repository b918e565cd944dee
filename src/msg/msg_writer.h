// The one operation that creates stored messages, and the numbering.
#ifndef DOVRAKE_MSG_MSG_WRITER_H_
#define DOVRAKE_MSG_MSG_WRITER_H_

#include <cstdint>

#include "text/text.h"

// One more than the highest message number among the ordinary *.MSG files of
// dir, or 1 when there is none.
int16_t NextMsgNumber(const DirText& dir);

// Completes g_msg_header, refuses a second message with the same subject to
// the same net and node, and otherwise writes the next numbered message file
// in the NetMail directory (with the flag kludge, the WITH text and the tear
// line as g_run asks) and counts g_run.NextMsgNumber up. Prints its lines.
// Returns unless a failure ends the run.
void WriteAttachMsg(uint16_t attribute_base, const Text& subject, const Text& to_name);

#endif  // DOVRAKE_MSG_MSG_WRITER_H_
