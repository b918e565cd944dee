// The poll message: an empty message whose only purpose is to make the
// mailer call its node. POLL makes one for the node on the command line, the
// conversion one for each flow file that lists nothing to send (binkd's
// "binkd -P" leaves such a file).
#ifndef DOVRAKE_COMMANDS_POLL_MESSAGE_H_
#define DOVRAKE_COMMANDS_POLL_MESSAGE_H_

#include <string_view>

#include "msg/msg_header.h"

inline constexpr std::string_view kPollSubject = "Just POLLing around!";
// Before the flavour bits, which the conversion adds from the flow file.
inline constexpr uint16_t kPollAttributeBase = kMsgBit10;

#endif  // DOVRAKE_COMMANDS_POLL_MESSAGE_H_
