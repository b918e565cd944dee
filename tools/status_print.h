// The report of dovrake-status: text for the sysop, or one JSON object for
// scripts, written as the node is read, so that a flow file of any length
// costs no memory.
//
// Calling sequence:
//
//   StatusReport r{out, json};
//   PrintMsgs(&r, netmail_dos, netmail_host, msgs);
//   for each directory:  PrintDirStart(&r, dir, host, flows.size());
//     for each flow file:  PrintFlowStart(&r, flow, readable);
//       PrintFlowLine(&r, line) ...;  PrintFlowEnd(&r);
//     PrintDirEnd(&r);
//   PrintEnd(&r);
//
// What the node holds is outside input (subjects and kludges come from
// remote nodes): the text shows every byte below 0x20, 0x7F and every byte
// from 0x80 on as \xNN, so that nothing read reaches the terminal as a
// control; JSON gives them as \u00NN.
#ifndef DOVRAKE_TOOLS_STATUS_PRINT_H_
#define DOVRAKE_TOOLS_STATUS_PRINT_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "status_node.h"

struct StatusReport {
  std::FILE* out = nullptr;
  bool json = false;
  std::size_t dirs = 0;   // directories begun
  std::size_t flows = 0;  // flow files begun in the current directory
  std::size_t lines = 0;  // lines of the current flow file
};

// s for a terminal: printable ASCII as it is, every other byte as \xNN.
std::string Shown(std::string_view s);
// s as a JSON string, quotes included; every byte beyond ASCII as its own
// code point, as single-byte DOS text.
std::string Json(std::string_view s);

void PrintMsgs(StatusReport* r, const std::string& dos, const std::string& host,
               const std::vector<StatusMsg>& msgs);
// host: the host directory, "" when it could not be opened.
void PrintDirStart(StatusReport* r, const OutboundDir& dir, const std::string& host,
                   std::size_t flow_count);
void PrintFlowStart(StatusReport* r, const StatusFlow& flow, NotRead not_read);
void PrintFlowLine(StatusReport* r, const StatusLine& line);
void PrintFlowEnd(StatusReport* r);
void PrintDirEnd(StatusReport* r);
void PrintEnd(StatusReport* r);

#endif  // DOVRAKE_TOOLS_STATUS_PRINT_H_
