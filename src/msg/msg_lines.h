// The writer's lines on the console, to the byte: the "Creating" line of a
// new message, the four lines of a duplicate, and the lines that announce a
// WITH text or say that it does not exist.
#ifndef DOVRAKE_MSG_MSG_LINES_H_
#define DOVRAKE_MSG_MSG_LINES_H_

#include <cstdint>
#include <string_view>

#include "msg/msg_header.h"
#include "text/text.h"

// The word of a flavour letter, compared exactly: H HOLD, D DIRECT, C CRASH,
// I IMMEDIATE, any other NORMAL.
std::string_view FlavourWord(char letter);

// "Creating CRASH MSG attach file 12.MSG for (104/56)": the flavour word of
// the letter, the number, and the header's DestNet and DestNode.
void PrintCreatingLine(char flavour_letter, int16_t number, const MsgHeader& h);

// An empty line, "NetMail message already exists for (NET/NODE)", "with "
// and the subject in full and " in the subject line.", an empty line.
void PrintDuplicateLines(const Text& subject, const MsgHeader& h);

// For a WITH text, shown upper-cased: "Appending SHOWN to NetMail Message."
// and an empty line, then, for the console (CON), the prompt framed by empty
// lines.
void PrintAppendingLines(const Text& shown);
// An empty line and "Message text SHOWN does not exist.".
void PrintTextMissingLines(const Text& shown);

#endif  // DOVRAKE_MSG_MSG_LINES_H_
