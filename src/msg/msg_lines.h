// The writer's lines on the console, to the byte: the "Creating" line of a
// new message, the four lines of a duplicate, and the lines that announce a
// WITH text or say that it does not exist.
//
// Each function adds its lines to *out, each ended by CR LF, for the writer
// to print together once the messages they speak of are made
// (WriteLines, console.h): every line to out->console, and those the run
// log keeps (all but the WITH text's announcement and prompt) to
// out->logged as well.
#ifndef DOVRAKE_MSG_MSG_LINES_H_
#define DOVRAKE_MSG_MSG_LINES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "msg/msg_header.h"
#include "text/text.h"

struct HeldLines {
  std::string console;
  std::string logged;
  bool empty() const { return console.empty(); }
  void clear() {
    console.clear();
    logged.clear();
  }
  // Most messages hold no lines of their own but the "Creating" line, so an
  // empty o costs no call.
  void Append(const HeldLines& o) {
    if (!o.console.empty())
      console += o.console;
    if (!o.logged.empty())
      logged += o.logged;
  }
};

// The word of a flavour letter, compared exactly: H HOLD, D DIRECT, C CRASH,
// I IMMEDIATE, any other NORMAL.
std::string_view FlavourWord(char letter);

// "Creating CRASH MSG attach file 12.MSG for (104/56)": the flavour word of
// the letter, the number, and the header's DestNet and DestNode.
void AddCreatingLine(char flavour_letter, int16_t number, const MsgHeader& h,
                     HeldLines* out);

// An empty line, "NetMail message already exists for (NET/NODE)", "with "
// and the subject in full and " in the subject line.", an empty line.
void AddDuplicateLines(const Text& subject, const MsgHeader& h, HeldLines* out);

// For a WITH text, shown upper-cased: "Appending SHOWN to NetMail Message."
// and an empty line, then, for the console (CON), the prompt framed by empty
// lines.
void AddAppendingLines(const Text& shown, HeldLines* out);
// An empty line and "Message text SHOWN does not exist.".
void AddTextMissingLines(const Text& shown, HeldLines* out);

#endif  // DOVRAKE_MSG_MSG_LINES_H_
