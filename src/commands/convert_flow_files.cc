// The default command: every flow file NNNNMMMM.xLO of the outbound
// directories becomes stored file-attach messages, one per line, and is then
// erased.
//
// The contract, step by step:
//
//  1. The directories are the configured outbound, its point directories,
//     and the zone outbounds beside it with theirs (outbound_dirs.h); each
//     is announced with its "Searching" line, held open and converted in
//     turn, in the steps below; a zone outbound or point directory that is
//     a link is left alone with a warning line, and nothing below the
//     outbound is reached through a link. Every look at its files goes through the
//     directory held (shared_dir.h): one that is renamed or moved meanwhile
//     is converted where it went, and a directory that takes its place waits
//     for the next run.
//  2. The directory is searched for "*.?LO" (ordinary files only), and the
//     matches are taken in the order of the search; when there is none, the
//     next directory follows, and after the last the command returns.
//  3. The match's base name and the directory give the destination zone,
//     net, node and point, the letter after its "." the flavour.
//  4. The node's busy flag (the base name and ".BSY") is taken beside the
//     flow file, in the flow file's letter case. When a live program holds
//     it, the flow file is left for a later run with one line saying so, and
//     the search goes on after it (step 7); so it is when the flag is stale
//     but cannot be removed, with a warning the first time.
//  5. The flow file is converted and then erased (flow_file_guard.h): one
//     message per line that its mark does not skip, or one poll message of
//     its flavour when it lists nothing to send; only once every message is
//     on disk, and only while the name still holds the file read with
//     nothing added. A flow file that vanished meanwhile, or is no regular
//     file, is passed over.
//  6. The busy flag is given back.
//  7. Once the matches are done, the search starts again from the
//     beginning, so flow files that other programs have written meanwhile
//     are taken in this run too, in the order of the search; a match that
//     has gone meanwhile is passed over. Once a flow file has been passed
//     over, only names after it are taken: every name before it has been
//     converted or passed over in this run (one that a tosser writes there
//     meanwhile waits for the next run), so the loop ends even when a flag
//     is never released. (Searching again after every flow file would cost
//     a look at the directory each time and take the same files.)
//
// A flow file that cannot be read or erased, or whose busy flag cannot be
// made, is passed over with a warning that names it and the host's reason
// (and the whole failure on standard error), and the other flow files are
// converted; the run's summary counts it, and the strict exit status says
// so (finish_run.h). Its messages made before the failure stay, and the
// next run finds them as duplicates.
#include <cstdint>
#include <string>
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
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/failure_record.h"
#include "platform/files/flag_file.h"
#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"
#include "platform/run/console.h"
#include "platform/run/diagnostic.h"
#include "text/text.h"
#include "text/text_utils.h"

namespace {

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

// A stale flag that the host will not let us remove (another user's, in a
// sticky outbound) keeps its node from being converted until the sysop
// removes it; the line that says so comes once a run, the node's other flow
// files are passed over as busy.
void PassOverStuck(const Text& dir, const Text& flag_name, const NodeAddress& dest,
                   const Text& name, std::vector<std::string>* stuck_flags) {
  const std::string key(flag_name.view());
  for (const std::string& told : *stuck_flags) {
    if (told == key) {
      PassOver(dest, name, " is busy, skipping ");
      return;
    }
  }
  stuck_flags->push_back(key);
  Text line("*** WARNING:  Stale busy flag ");
  line.Append(InDir(dir, flag_name.view()));
  line.Append(" cannot be removed, skipping ");
  line.Append(name);
  WriteLine(line.view());
}

// A flow file left for the sysop to see to, on the console with what the
// host said, "*** WARNING:  WHAT, WHY: REASON", and in full (the operation,
// the DOS and host paths) on standard error.
void WarnPassedOver(const Text& what, std::string_view why) {
  const HostFailure& failure = LastHostFailure();
  Text warning("*** WARNING:  ");
  warning.Append(what);
  warning.Append(why);
  warning.Append(": ");
  warning.Append(failure.reason);
  WriteLine(warning.view());
  WriteDiagnostic(HostFailureLine(failure));
}

// Steps 3 to 6 for the flow file flow of dir, held open as held. The name
// of one that is passed over goes to *skip_through; the stale flags that
// cannot be removed, once told, to *stuck_flags.
void ConvertOne(const OutboundDir& dir, NewFileDir* held, const SharedName& flow,
                MsgWriter* writer, Text* skip_through,
                std::vector<std::string>* stuck_flags, CommandTally* tally) {
  const Text& name = flow.dos;
  OutgoingMsg msg;
  const std::size_t dot = name.view().find('.');
  const std::string_view base = name.view().substr(0, dot);
  if (!FlowFileAddress(dir, Text(base), &msg.Dest)) {
    Text warning("*** WARNING:  ");
    warning.Append(InDir(dir.path, name.view()));
    warning.Append(" names no point; it is left alone.");
    WriteLine(warning.view());
    *skip_through = name;
    ++tally->FlowFilesPassedOver;
    return;
  }
  const char letter = dot + 1 < name.size() ? name.view()[dot + 1] : '\0';
  msg.FlavourLetter = UpperCase(Text(std::string_view(&letter, 1))).At(1);
  // What the name alone tells a DOS mailer, a reader on this host reads in
  // the FLAGS line.
  if (msg.FlavourLetter == 'D')
    msg.ReaderFlags = Text("DIR");
  else if (msg.FlavourLetter == 'I')
    msg.ReaderFlags = Text("IMM");

  Text flag_name(base);
  flag_name.Append(".BSY");
  const Text flag_in_case = NameInCaseOf(flow, flag_name);
  const BusyFlagResult flag = AcquireBusyFlag(held, flag_in_case);
  if (flag == kBusyFlagHeld || flag == kBusyFlagStuck) {
    // A stuck flag waits for the sysop, not for its owner: its flow files
    // count as passed over.
    if (flag == kBusyFlagStuck) {
      PassOverStuck(dir.path, flag_name, msg.Dest, name, stuck_flags);
      ++tally->FlowFilesPassedOver;
    } else {
      PassOver(msg.Dest, name, " is busy, skipping ");
    }
    *skip_through = name;
    return;
  }
  if (flag == kBusyFlagFailed) {
    // Without its flag a tosser could append to the flow file while it is
    // converted and erased.
    Text what("Busy flag ");
    what.Append(InDir(dir.path, flag_name.view()));
    std::string why = " cannot be made, ";
    why += name.view();
    why += " passed over";
    WarnPassedOver(what, why);
    *skip_through = name;
    ++tally->FlowFilesPassedOver;
    return;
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
  const FlowOutcome outcome = ConvertFlowFile(held, flow, &msg, poll, writer);
  ReleaseBusyFlag(held, flag_in_case);
  const Text flow_path = InDir(dir.path, name.view());
  switch (outcome) {
    case kFlowErased:
    case kFlowKept:
      ++tally->FlowFilesConverted;
      break;
    case kFlowGone:
      break;
    case kFlowNotRegular:
      PassOver(msg.Dest, name, ": no regular file, skipping ");
      ++tally->FlowFilesPassedOver;
      break;
    case kFlowUnreadable:
      WarnPassedOver(flow_path, " cannot be read, passed over");
      ++tally->FlowFilesPassedOver;
      break;
    case kFlowNotErasable:
      WarnPassedOver(flow_path, " cannot be erased, passed over");
      ++tally->FlowFilesPassedOver;
      break;
    case kFlowEraseFailed:
      WarnPassedOver(flow_path, " cannot be erased, left with its messages made");
      ++tally->FlowFilesPassedOver;
      break;
  }
  // Still there with lines that cannot be converted, gone since the search,
  // or passed over: the search goes on after it, so no flow file is read
  // twice in a run.
  if (outcome != kFlowErased)
    *skip_through = name;
}

// Converts every flow file of one directory of the outbound.
void ConvertDir(const Text& outbound, const OutboundDir& dir, MsgWriter* writer,
                CommandTally* tally) {
  WriteEmptyLine();
  Text searching("Searching ");
  searching.Append(dir.path);
  searching.Append(" for *.?LO files...");
  WriteProgressLine(searching.view());
  WriteEmptyLine();

  NewFileDir held;
  if (OpenOutboundDir(outbound, dir, DirNames::kWatched, &held) != kDosOk)
    return;  // no such directory (or a link now): nothing to convert
  // The replacements and flags that a killed run left half made go first.
  NewFileDirRemoveLeftTemps(&held);
  static const Text kPattern("*.?LO");
  // The last flow file passed over (its node busy, its name naming no node,
  // or the file gone or no regular file); the search takes only names after
  // it, so no flow file is looked at twice for that.
  Text skip_through;
  std::vector<std::string> stuck_flags;
  std::vector<std::string> found;
  for (bool taken = true; taken;) {
    taken = false;
    // FIFOs and devices too, so that one under a flow file's name is told of
    // and counted, never read.
    ListSharedNames(held, kPattern, &found, kAttrSystem);
    for (const std::string& host : found) {
      const SharedName flow = SharedNameOfHost(host);
      if (!skip_through.empty() && flow.dos.view() <= skip_through.view())
        continue;
      taken = true;
      ConvertOne(dir, &held, flow, writer, &skip_through, &stuck_flags, tally);
    }
  }
  NewFileDirClose(&held);
}

}  // namespace

void ConvertFlowFiles(const Config& cfg, MsgWriter* writer, CommandTally* tally) {
  std::vector<OutboundDir> dirs;
  ListOutboundDirs(cfg.OutboundDir, cfg.PrimaryZone, cfg.OutboundOnly, &dirs);
  for (const OutboundDir& dir : dirs)
    ConvertDir(cfg.OutboundDir, dir, writer, tally);
}
