// What dovrake-status reads of a node, read as a run reads it: the stored
// messages of the NetMail directory, and the outbound directories that a
// run converts with their flow files line by line.
//
// Calling sequence:
//
//   ReadStoredMsgs(netmail, from, &msgs);      // sorted by number
//   ListOutboundDirs(...);                     // the run's directories
//   for each dir: OpenStatusDir(outbound, dir, own_zone, &held, &flows);
//     for each flow: OpenFlowFile(held, flow, &reader);
//       while (NextStatusLine(&reader, &line)) ...
//     NewFileDirClose(&held);
//
// Every file is opened relative to its held directory, without following a
// link at its name, without blocking, and only when it is a regular file;
// of a message only its header and the start of its text are read. A
// directory of the outbound that is a link is passed over with one line on
// the program's console (outbound_dirs.h). Nothing is written anywhere.
#ifndef DOVRAKE_TOOLS_STATUS_NODE_H_
#define DOVRAKE_TOOLS_STATUS_NODE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "commands/flow_reader.h"
#include "commands/flow_subject.h"
#include "commands/outbound_dirs.h"
#include "config/config.h"
#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"
#include "text/text.h"

// Why a file of the node was not read.
enum class NotRead {
  kNo,          // it was read
  kLink,        // a link at its name
  kNotRegular,  // a FIFO, a device, a directory
  kUnopened,    // it cannot be opened (its permissions; gone since the listing)
};

struct StatusMsg {
  long number = 0;
  std::string name;  // as a search shows it: "12.MSG"
  NotRead not_read = NotRead::kNo;
  bool complete = true;  // false: shorter than a message header, or not read
  std::string to;        // "104/56", "1:104/57.3"
  std::string flavour;   // the flavour word
  unsigned attribute = 0;
  std::vector<std::string> attributes;
  bool sent = false;
  std::string subject;   // the Subject field up to its first NUL
  std::string flags;     // the FLAGS kludge, "" for none
  int file_exists = -1;  // -1: no file attach; else 0 or 1
};

// The stored messages numbered from on, by number (then name): the names
// and numbers of the walk of the NetMail directory (msg/stored_msgs.h), a
// name counting as a message when its number is above 0.
void ReadStoredMsgs(const DirText& netmail, long from, std::vector<StatusMsg>* msgs);

// A flow file found, with what its name tells.
struct StatusFlow {
  SharedName name;
  std::string to;       // "104/58", "3:104/58", "104/56.3"; "" for none
  std::string flavour;  // the flavour word of its letter
};

// Opens dir of the outbound (outbound_dirs.h: never through a link) and
// lists its flow files in the order of the search; false when it is no
// longer there to read.
bool OpenStatusDir(const Text& outbound, const OutboundDir& dir, uint16_t own_zone,
                   NewFileDir* held, std::vector<StatusFlow>* flows);

// One line as the conversion reads it, without its line end; whether the
// file it names is there (-1 for a line that names none, or one cut on
// reading); and what the conversion makes of it (flow_subject.h).
struct StatusLine {
  std::string text;
  int file_exists = -1;
  FlowSubject fate = FlowSubject::kSend;
};

// Opens the flow file for NextStatusLine, or tells why it is not read.
NotRead OpenFlowFile(const NewFileDir& held, const StatusFlow& flow, FlowReader* reader);
// The next line, its fate as for the reader of the messages that
// host_reader (MSG_READER HOST) names; false at the physical end, where the
// file is closed.
bool NextStatusLine(FlowReader* reader, bool host_reader, StatusLine* out);

#endif  // DOVRAKE_TOOLS_STATUS_NODE_H_
