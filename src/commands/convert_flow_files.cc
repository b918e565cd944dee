// The default command: every flow file NNNNMMMM.xLO of the outbound
// directories becomes stored file-attach messages, one per line, and is then
// erased.
//
// The contract, step by step:
//
//  1. The directories are the configured outbound, its point directories,
//     and the zone outbounds beside it with theirs (outbound_dirs.h); each
//     is announced with its "Searching" line, held open and converted in
//     turn, in the steps below. Every look at its files goes through the
//     directory held (shared_dir.h): one that is renamed or moved meanwhile
//     is converted where it went, and a directory that takes its place waits
//     for the next run.
//  2. The directory is searched for "*.?LO" (ordinary files only). The first
//     match is taken; when there is none, the next directory follows, and
//     after the last the command returns.
//  3. The match's base name and the directory give the destination zone,
//     net, node and point, the letter after its "." the flavour.
//  4. The node's busy flag (the base name and ".BSY") is taken beside the
//     flow file, in the flow file's letter case. When a live program holds
//     it, the flow file is left for a later run with one line saying so, and
//     the search goes on after it (step 7).
//  5. The flow file is converted and then erased (flow_file_guard.h): one
//     message per line that its mark does not skip, or one poll message of
//     its flavour when it lists nothing to send; only once every message is
//     on disk, and only while the name still holds the file read with
//     nothing added. A flow file that vanished meanwhile, or is no regular
//     file, is passed over.
//  6. The busy flag is given back.
//  7. The search starts again from the beginning, so each time the first flow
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
#include <vector>

#include "address/node_address.h"
#include "commands/busy_flag.h"
#include "commands/commands.h"
#include "commands/flow_file_guard.h"
#include "commands/outbound_dirs.h"
#include "commands/poll_message.h"
#include "config/config.h"
#include "msg/msg_header.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/flag_file.h"
#include "platform/new_file_dir.h"
#include "platform/shared_dir.h"
#include "text/text.h"
#include "text/text_utils.h"

namespace {

// The first flow file of dir that sorts after skip_through (all of them
// when it is empty), by a search started afresh each time.
bool FindFlowFile(const NewFileDir& dir, const Text& skip_through, DirSearch* search,
                  SharedName* flow) {
  static const Text kPattern("*.?LO");
  SharedSearchStart(dir, kPattern, search);
  DirEntry entry;
  while (DirSearchNext(search, &entry)) {
    if (skip_through.empty() || entry.Name.view() > skip_through.view()) {
      SharedNameFound(dir, *search, entry, flow);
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

Text InDir(const Text& dir, std::string_view name) {
  Text path = dir;
  path.Append('\\');
  path.Append(name);
  return path;
}

// "Node 104/56" (or "Node 104/56.7") and why its flow file is left alone.
void PassOver(const NodeAddress& dest, const Text& name, std::string_view why) {
  Text line("Node ");
  line.Append(IntToStr(dest.Net));
  line.Append('/');
  line.Append(IntToStr(dest.Node));
  if (dest.Point != 0) {
    line.Append('.');
    line.Append(IntToStr(dest.Point));
  }
  line.Append(why);
  line.Append(name);
  WriteLine(line.view());
}

// Converts every flow file of one directory of the outbound.
void ConvertDir(const OutboundDir& dir, MsgWriter* writer) {
  WriteEmptyLine();
  Text searching("Searching ");
  searching.Append(dir.path);
  searching.Append(" for *.?LO files...");
  WriteLine(searching.view());
  WriteEmptyLine();

  // The last flow file passed over (its node busy, its name naming no node,
  // or the file gone or no regular file); the search takes only names after
  // it, so no flow file is looked at twice for that.
  NewFileDir held;
  if (NewFileDirOpen(dir.path, &held) != kDosOk)
    return;  // no such directory: nothing to convert
  Text skip_through;
  DirSearch search;
  SharedName flow;
  while (FindFlowFile(held, skip_through, &search, &flow)) {
    const Text& name = flow.dos;
    OutgoingMsg msg;
    const std::size_t dot = name.view().find('.');
    const std::string_view base = name.view().substr(0, dot);
    const Text flow_path = InDir(dir.path, name.view());
    if (!FlowFileAddress(dir, Text(base), &msg.Dest)) {
      Text warning("*** WARNING:  ");
      warning.Append(flow_path);
      warning.Append(" names no point; it is left alone.");
      WriteLine(warning.view());
      skip_through = name;
      continue;
    }
    const char letter = dot + 1 < name.size() ? name.view()[dot + 1] : '\0';
    msg.FlavourLetter = UpperCase(Text(std::string_view(&letter, 1))).At(1);

    Text flag_name(base);
    flag_name.Append(".BSY");
    const Text flag_in_case = NameInCaseOf(flow, flag_name);
    const BusyFlagResult flag = AcquireBusyFlag(&held, flag_in_case);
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

    const uint16_t flavour = FlavourBits(msg.FlavourLetter);
    const uint16_t base_bits = static_cast<uint16_t>(kMsgFileAttached | kMsgBit10);
    msg.AttributeBase = static_cast<uint16_t>(flavour | base_bits);
    msg.FromName = Text(kMailerName);
    msg.ToName = Text("SysOp");
    // For a flow file that lists nothing to send: the mailer is asked to
    // call the node all the same, as POLL asks it, in the file's flavour.
    OutgoingMsg poll = msg;
    poll.Subject = Text(kPollSubject);
    poll.AttributeBase = static_cast<uint16_t>(kPollAttributeBase | flavour);
    const FlowOutcome outcome = ConvertFlowFile(&held, flow, &msg, poll, writer);
    ReleaseBusyFlag(&held, flag_in_case);
    if (outcome != kFlowErased) {
      // Still there with lines that cannot be converted, gone since the
      // search, or no file to read: the search goes on after it.
      if (outcome == kFlowNotRegular)
        PassOver(msg.Dest, name, ": no regular file, skipping ");
      skip_through = name;
    }
  }
  NewFileDirClose(&held);
}

}  // namespace

void ConvertFlowFiles(const Config& cfg, MsgWriter* writer) {
  // Every flow file's messages are synced before it is erased, so they are
  // named in batches.
  writer->GroupCommit = true;
  std::vector<OutboundDir> dirs;
  ListOutboundDirs(cfg.OutboundDir, cfg.PrimaryZone, cfg.OutboundOnly, &dirs);
  for (const OutboundDir& dir : dirs)
    ConvertDir(dir, writer);
  writer->GroupCommit = false;
}
