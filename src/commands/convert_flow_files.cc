// The default command: every flow file NNNNMMMM.xLO of the outbound directory
// becomes stored file-attach messages, one per line, and is then erased.
//
// The contract, step by step:
//
//  1. The outbound is searched for "*.?LO" (ordinary files only). The first
//     match is taken; when there is none, the command returns.
//  2. The match's base name gives the destination net and node, the letter
//     after its "." the flavour.
//  3. The node's busy flag NNNNMMMM.BSY is taken beside the flow file, in
//     the flow file's letter case. When a live program holds it, the flow
//     file is left for a later run with one line saying so, and the search
//     goes on after it (step 6).
//  4. The flow file is converted and then erased (flow_file_guard.h): one
//     message per line, only once every message is on disk, and only while
//     the name still holds the file read with nothing added. A flow file
//     that vanished meanwhile, or is no regular file, is passed over.
//  5. The busy flag is given back.
//  6. The search starts again from the beginning, so each time the first flow
//     file still there is taken. Once a flow file has been passed over, only
//     names after it are taken: every name before it has been converted or
//     passed over in this run (one that a tosser writes there meanwhile waits
//     for the next run), so the loop ends even when a flag is never released.
//
// A flow file that cannot be read, erased or replaced ends the run with the
// run-time error report; messages made so far stay, and so does the flow
// file.
#include <cstdint>
#include <string_view>

#include "address/node_address.h"
#include "commands/busy_flag.h"
#include "commands/commands.h"
#include "commands/flow_file_guard.h"
#include "config/config.h"
#include "msg/msg_header.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/flag_file.h"
#include "text/text.h"
#include "text/text_utils.h"

namespace {

// The first flow file of the outbound that sorts after skip_through (all of
// them when it is empty). The search is scoped here so that its storage is
// gone before the run ends.
bool FindFlowFile(const DirText& outbound, const Text& skip_through, Text* name) {
  Text pattern = outbound;
  pattern.Append("\\*.?LO");
  DirSearch search;
  DirSearchStartNames(pattern, 0, &search);
  DirEntry entry;
  while (DirSearchNext(&search, &entry)) {
    if (skip_through.empty() || entry.Name.view() > skip_through.view()) {
      *name = entry.Name;
      return true;
    }
  }
  return false;
}

uint16_t FlavourBits(char flavour) {
  if (flavour == 'H')
    return kMsgHoldForPickup;
  if (flavour == 'C')
    return kMsgCrash;
  return 0;
}

Text InOutbound(const DirText& outbound, std::string_view name) {
  Text path = outbound;
  path.Append('\\');
  path.Append(name);
  return path;
}

// "Node 104/56" and why its flow file is left alone.
void PassOver(const NodeAddress& dest, const Text& name, std::string_view why) {
  Text line("Node ");
  line.Append(IntToStr(dest.Net));
  line.Append('/');
  line.Append(IntToStr(dest.Node));
  line.Append(why);
  line.Append(name);
  WriteLine(line.view());
}

}  // namespace

void ConvertFlowFiles(const Config& cfg, MsgWriter* writer) {
  WriteEmptyLine();
  Text searching("Searching ");
  searching.Append(cfg.OutboundDir);
  searching.Append(" for *.?LO files...");
  WriteLine(searching.view());
  WriteEmptyLine();

  // The last flow file passed over (its node busy, or the file gone or no
  // regular file); the search takes only names after it, so no flow file is
  // looked at twice for that.
  Text skip_through;
  Text name;
  while (FindFlowFile(cfg.OutboundDir, skip_through, &name)) {
    OutgoingMsg msg;
    const std::size_t dot = name.view().find('.');
    const std::string_view base = name.view().substr(0, dot);
    // A flow file of this outbound names a node of the own zone.
    msg.Dest.Zone = cfg.PrimaryZone;
    msg.Dest.Point = 0;
    DecodeFloName(Text(base), &msg.Dest);
    const char letter = dot + 1 < name.size() ? name.view()[dot + 1] : '\0';
    msg.FlavourLetter = UpperCase(Text(std::string_view(&letter, 1))).At(1);

    const Text flow_path = InOutbound(cfg.OutboundDir, name.view());
    Text flag_name(base);
    flag_name.Append(".BSY");
    const Text flag_path =
        InOutbound(cfg.OutboundDir, NameInCaseOf(flow_path, flag_name).view());
    const BusyFlagResult flag = AcquireBusyFlag(flag_path);
    if (flag == kBusyFlagHeld) {
      PassOver(msg.Dest, name, " is busy, skipping ");
      skip_through = name;
      continue;
    }
    if (flag == kBusyFlagTakenOver) {
      Text taking("Taking over stale busy flag ");
      taking.Append(flag_name);
      WriteLine(taking.view());
    }

    const uint16_t base_bits = static_cast<uint16_t>(kMsgFileAttached | kMsgBit10);
    msg.AttributeBase = static_cast<uint16_t>(FlavourBits(msg.FlavourLetter) | base_bits);
    msg.FromName = Text(kMailerName);
    msg.ToName = Text("SysOp");
    const FlowOutcome outcome = ConvertFlowFile(flow_path, &msg, writer);
    ReleaseBusyFlag(flag_path);
    if (outcome != kFlowErased) {
      // Still there with lines that cannot be converted, gone since the
      // search, or no file to read: the search goes on after it.
      if (outcome == kFlowNotRegular)
        PassOver(msg.Dest, name, ": no regular file, skipping ");
      skip_through = name;
    }
  }
}
