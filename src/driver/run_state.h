// The run-wide state that the commands hand to the message writer and that
// the run summary needs. It exists once; start-up gives it its start values.
#ifndef DOVRAKE_DRIVER_RUN_STATE_H_
#define DOVRAKE_DRIVER_RUN_STATE_H_

#include <cstdint>

#include "address/node_address.h"
#include "text/text.h"

struct RunState {
  int32_t StartSeconds = 0;  // time of day at start, seconds since midnight
  int16_t NextMsgNumber = 1;
  NodeAddress DestAddress;
  char FlavourLetter = '\0';
  Text FlagsKludge;
  bool FromSysop = false;
  bool WithText = false;
  Text WithTextPath;
  Text AttachPath;
};

extern RunState g_run;

#endif  // DOVRAKE_DRIVER_RUN_STATE_H_
