// The settings of the configuration file and the one operation that reads it.
//
// Calling sequence: start-up makes one Config with the start values (SysopName
// "SysOp"), stores the file's path in ConfigPath, then calls ReadConfig once;
// ReadConfig fills the rest and returns only with a complete configuration.
// Nothing changes it afterwards: the commands take it as const Config&.
//
// Errors: every failure ends the run inside ReadConfig: an unreadable file
// with the run-time error report, a missing NetMail or OutBound directory and
// a missing required keyword with their own lines and exit code 0.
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

// One flag for each required keyword, set while that keyword has not been read.
struct MissingKeywords {
  bool PrimaryZone = true;
  bool Address = true;
  bool NetMail = true;
  bool Outbound = true;
};

// Reads the file cfg->ConfigPath into *cfg.
void ReadConfig(Config* cfg);

// What a line asks of the caller once it has been applied: a NetMail or
// OutBound directory was just stored and must exist before the next line.
enum class DirTest { kNone, kNetMail, kOutbound };

// Applies one line of the file to cfg and clears the flag of its keyword.
// Touches nothing outside its arguments, so it can be tried line by line.
DirTest ApplyConfigLine(const Text& raw, Config* cfg, MissingKeywords* missing);

#endif  // DOVRAKE_CONFIG_CONFIG_H_
