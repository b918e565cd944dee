// The kludge lines at the start of a message text: where the message goes
// beyond what the header's net and node say, and what the mailer does with
// the file after sending.
//
// In this order, each a 0x01 byte, its text and a CR:
//   INTL <dest zone:net/node> <orig zone:net/node>  when the zones differ,
//                                                    or always if asked
//   FMPT <point>   when the message comes from a point
//   TOPT <point>   when it goes to a point
//   MSGID: <orig address> <8 hex digits>             if asked
//   FLAGS <flags>  when there are flags; flags that bring their own line end
//                  (IMM with CR LF) get no CR added
// A message to the own zone and no point, with no option asked, gets only
// the FLAGS line.
#ifndef DOVRAKE_MSG_KLUDGES_H_
#define DOVRAKE_MSG_KLUDGES_H_

#include <cstddef>
#include <cstdint>

#include "address/node_address.h"
#include "platform/dos/clock.h"
#include "text/text.h"

struct KludgeParams {
  NodeAddress dest;  // zone, net, node and point of the destination
  NodeAddress orig;  // the own address
  bool intl_always = false;
  bool msgid = false;
  uint32_t msgid_serial = 0;
  Text flags;  // what follows "FLAGS "; empty for none
};

struct KludgeLines {
  unsigned char bytes[512];
  std::size_t n = 0;
};

void BuildKludgeLines(const KludgeParams& k, KludgeLines* out);

// The MSGID serial of message number of the run at the given local time:
// the seconds since 1970 in its upper 17 bits (they repeat after about 36
// hours), the number's 15 bits below. Two messages of one origin share it
// only if they carry the same number at the same second of that cycle.
uint32_t MsgIdSerial(const DosTime& time, const DosDate& date, int16_t number);

#endif  // DOVRAKE_MSG_KLUDGES_H_
