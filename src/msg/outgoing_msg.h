// One message as a command describes it to the writer, and the options of
// the configuration that shape every message.
#ifndef DOVRAKE_MSG_OUTGOING_MSG_H_
#define DOVRAKE_MSG_OUTGOING_MSG_H_

#include <cstdint>
#include <string_view>

#include "address/node_address.h"
#include "text/text.h"

// The sender of every message that is not the sysop's.
constexpr std::string_view kMailerName = "ARCmail";

// One message as a command wants it.
struct OutgoingMsg {
  // Net and Node go into the header; a zone other than the own one and a
  // point become kludge lines, and all four tell duplicates apart.
  NodeAddress Dest;
  // H, D, C and I name HOLD, DIRECT, CRASH and IMMEDIATE in the "Creating"
  // line; any other letter NORMAL.
  char FlavourLetter = '\0';
  Text FlagsKludge;  // the text after "^AFLAGS "; empty: no kludge line
  // The flavour as a flag, for a reader on this host ("DIR" for direct,
  // "IMM" for immediate): it goes in front of FlagsKludge in the one FLAGS
  // line ("FLAGS DIR KFS"). A DOS mailer gets the flavour from the flow
  // file's name and never sees it.
  Text ReaderFlags;
  Text FromName;  // stored cut to 35 bytes
  Text ToName;    // stored cut to 35 bytes
  Text Subject;   // stored cut to 71 bytes; the duplicate lines print it whole
  // Private, KillSent and Local are added; the base holds none of them.
  uint16_t AttributeBase = 0;
  bool TearLine = false;  // the sysop's messages end in "--- via Dovrake v1.50"
  // The lines of the text file WithTextPath follow the kludge (CON is the
  // console); a path that does not exist is reported and leaves no text.
  bool WithText = false;
  Text WithTextPath;
};

// What the configuration asks beyond the plain message, for tossers that
// need more: INTL on every message, a MSGID kludge, and numbering that starts
// at 2 so that 1.MSG stays free for a tosser's high-water mark.
//
// HostReader (MSG_READER HOST): the messages are read by a tosser or mailer
// on this host rather than a DOS mailer. Their names are lower case (unless
// DOVRAKE_NAME_CASE=upper), 1.msg stays free, attribute bit 10 (which such
// readers take for "direct") is left clear, the text ends with a NUL, and
// ReaderFlags join the FLAGS line.
struct MsgOptions {
  bool IntlAlways = false;
  bool MsgId = false;
  bool KeepMsg1 = false;
  bool HostReader = false;
};

#endif  // DOVRAKE_MSG_OUTGOING_MSG_H_
