// The settings of the configuration file and the one operation that reads it.
//
// Calling sequence: start-up makes one Config with the start values (SysopName
// "SysOp"), stores the file's path in ConfigPath, then calls ReadConfig once;
// ReadConfig fills the rest and returns only with a complete configuration.
// Nothing changes it afterwards: the commands take it as const Config&.
//
// Errors: every failure ends the run inside ReadConfig: an unreadable file
// with the run-time error report; a missing NetMail or OutBound directory, a
// missing required keyword, a PRIMARY_ZONE or ADDRESS value that is no
// zone or address, a LOCK_WAIT value that is no number of seconds, and a
// MSG_READER that is neither DOS nor HOST, with their own lines and exit
// code 0. NETMAIL, OUTBOUND and DBRIDGE take a host path
// ("/srv/fido/netmail") as the DOS path of the drive that holds it; one on
// no drive stops the run with a line that names the drive setting to make.
#ifndef DOVRAKE_CONFIG_CONFIG_H_
#define DOVRAKE_CONFIG_CONFIG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "address/node_address.h"
#include "text/text.h"

constexpr int32_t kDefaultLockWaitSeconds = 600;
constexpr int32_t kMaxLockWaitSeconds = 86400;

struct Config {
  DirText ConfigPath;
  // The configuration file named by a host path ("/etc/fido/dovrake.cfg"),
  // opened as it stands; empty when ConfigPath is the DOS path to open.
  Text ConfigHostPath;
  Text SysopName;
  uint16_t PrimaryZone = 0;  // 0 while no valid PRIMARY_ZONE has been read
  NodeAddress OwnAddress;    // Zone is PrimaryZone; Point 0 unless a point
  DirText NetMailDir;
  DirText OutboundDir;
  // OUTBOUND_ONLY: the zone outbounds and point directories beside and in
  // OutboundDir are left to other programs.
  bool OutboundOnly = false;
  DirText DBridgeDir;
  bool DBridgeEnabled = false;
  Text LogFile;  // LOG_FILE: the run log, a DOS or a host path; empty for none
  // LOCK_WAIT: how long a run waits for another to release the NetMail
  // directory before it stops; -1 once a value that is no such number is read.
  int32_t LockWaitSeconds = kDefaultLockWaitSeconds;
  Text LockWaitValue;

  // The last PRIMARY_ZONE and ADDRESS values as read, judged once the whole
  // file is read, since either keyword may come first. AddressZone is the
  // zone written in front of the ADDRESS value, 0 for none.
  Text PrimaryZoneValue;
  Text AddressValue;
  bool AddressValid = false;
  uint16_t AddressZone = 0;

  // Opt-in, for tossers that need more: INTL_ALWAYS writes the INTL kludge
  // on every message, MSGID a MSGID kludge, KEEP_MSG_1 starts the numbering
  // at 2 so that 1.MSG stays free for a tosser's high-water mark.
  bool IntlAlways = false;
  bool MsgId = false;
  bool KeepMsg1 = false;

  // MSG_READER: who reads the messages. DOS (the default): a DOS mailer,
  // which wants DOS paths; HOST: a tosser or mailer on this host, which
  // wants host paths (msg/outgoing_msg.h tells what else changes). Judged
  // at the end of the file, as the own address is: the last value as read.
  bool HostReader = false;
  bool MsgReaderValid = true;
  Text MsgReaderValue;

  // A NETMAIL, OUTBOUND or DBRIDGE value given as a host path that lies on
  // no drive: the keyword and the path, for the stop that names them.
  Text OnNoDriveKeyword;
  Text OnNoDriveDir;
};

// One flag for each required keyword, set while that keyword has not been read.
struct MissingKeywords {
  bool PrimaryZone = true;
  bool Address = true;
  bool NetMail = true;
  bool Outbound = true;
};

// Looks for the configuration file name: a host path ("/etc/fido/dovrake.cfg",
// as a Linux shell gives it) that names a regular file is taken as it
// stands, whatever the drives are, into *host_path (and *config_path);
// any other name is cut to the field's 40 characters and looked for as it
// stands (relative to the current directory), then along PATH, and what
// was found is stored in *config_path. Tells whether anything was.
bool FindConfigFile(const Text& name, DirText* config_path, Text* host_path);

// Reads the file cfg->ConfigPath into *cfg and starts the run log that its
// LOG_FILE names (RunLogStart), before any stop of its own is printed.
void ReadConfig(Config* cfg);

// For a program beside the run that must neither print nor stop: every line
// of the file (cfg->ConfigHostPath, else cfg->ConfigPath) applied to *cfg
// and *missing as ReadConfig applies them, with nothing tested beyond the
// lines themselves (a directory on no drive is left in cfg->OnNoDriveDir).
// The DOS error of the open, a read or the close; 0 for success.
int ReadConfigLines(Config* cfg, MissingKeywords* missing);

// The lines that tell what is wrong with the own address of a complete cfg
// (each line without its line end), or none: PRIMARY_ZONE no zone from 1 to
// 32767, ADDRESS no address, or a zone in ADDRESS other than PRIMARY_ZONE;
// and after them a MSG_READER value other than DOS or HOST.
struct ConfigProblem {
  Text lines[8];
  int count = 0;
};
ConfigProblem OwnAddressProblem(const Config& cfg);

#endif  // DOVRAKE_CONFIG_CONFIG_H_
