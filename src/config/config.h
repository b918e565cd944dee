// The settings of the configuration file and the one operation that reads it.
//
// Config exists once for the whole run. Start-up fills ConfigPath and the
// start values; ReadConfig fills the rest and returns only with a complete
// configuration. Nothing changes it afterwards.
#ifndef DOVRAKE_CONFIG_CONFIG_H_
#define DOVRAKE_CONFIG_CONFIG_H_

#include <cstdint>

#include "address/node_address.h"
#include "text/text.h"

struct Config {
  DirText ConfigPath;
  Text SysopName;
  uint8_t PrimaryZone = 0;
  NodeAddress OwnAddress;  // Zone is PrimaryZone
  DirText NetMailDir;
  DirText OutboundDir;
  DirText DBridgeDir;
  bool DBridgeEnabled = false;
};

extern Config g_config;

// Reads g_config.ConfigPath. Ends the run itself on an unreadable file, a
// missing NetMail or OutBound directory, or a missing required keyword.
void ReadConfig();

#endif  // DOVRAKE_CONFIG_CONFIG_H_
