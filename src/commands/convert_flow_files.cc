// The default command: every flow file NNNNMMMM.xLO of the outbound directory
// becomes stored file-attach messages, one per line, and is then erased.
//
// The contract, step by step:
//
//  1. The outbound is searched for "*.?LO" (ordinary files only). The first
//     match is taken; when there is none, the command returns.
//  2. The match's base name gives the destination net and node, the letter
//     after its "." the flavour.
//  3. The node's busy flag NNNNMMMM.BSY is taken beside the flow file. When a
//     live program holds it, the flow file is left for a later run with one
//     line saying so, and the search goes on after it (step 7).
//  4. Each line of the flow file is read up to its LF and becomes one call of
//     WriteAttachMsg, the node's message with the line's subject: a leading "#" asks the
//     mailer to truncate the file after sending (flag TFS), a leading "^" to delete it
//     (KFS). The writer refuses a line already stored for the node, so converting a flow
//     file twice creates nothing twice.
//  5. Only when every line is a complete message on disk (the writer flushes
//     each one, and the NetMail directory is flushed here) is the flow file
//     erased. A run that stops before that leaves the flow file in place, and
//     the next run converts the rest.
//  6. The busy flag is given back.
//  7. The search starts again from the beginning, so each time the first flow
//     file still there is taken. Once a flow file has been found busy, only
//     names after it are taken: every name before it has been converted or
//     found busy in this run (one that a tosser writes there meanwhile waits
//     for the next run), so the loop ends even when a flag is never released.
//
// A flow file that cannot be opened, read, closed or erased ends the run with
// the run-time error report; messages made so far stay, and so does the flow
// file.
#include <cstdint>
#include <string_view>

#include "address/node_address.h"
#include "commands/busy_flag.h"
#include "commands/commands.h"
#include "commands/flow_line.h"
#include "config/config.h"
#include "msg/msg_header.h"
#include "msg/msg_writer.h"
#include "platform/block_file.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/text_file.h"
#include "text/text.h"
#include "text/text_utils.h"

namespace {

constexpr uint32_t kSiteOpen = CodeSite(0x4100, 0x00B6);
constexpr uint32_t kSiteEof = CodeSite(0x4100, 0x00D2);
constexpr uint32_t kSiteReadChar = CodeSite(0x4100, 0x0114);
constexpr uint32_t kSitePhysicalEnd = CodeSite(0x4100, 0x0131);
constexpr uint32_t kSiteClose = CodeSite(0x4100, 0x01C8);
constexpr uint32_t kSiteSyncNetMail = CodeSite(0x4100, 0x01DA);
constexpr uint32_t kSiteErase = CodeSite(0x4100, 0x01E9);

constexpr char kCtrlZ = 0x1A;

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

// Reads one line up to and with its LF, or up to the physical end of the
// file; the caller has made sure that a character follows. Characters from
// the 256th on are read and dropped. A Ctrl-Z is a character of the line,
// except as the very last byte of the file, where it is the DOS end-of-file
// mark and is dropped.
void ReadFlowLine(TextFile* f, Text* line) {
  *line = Text();
  TextRun run;
  int rc = TextReadThrough(f, '\n', line, &run);
  if (rc != kDosOk)
    RunError(rc, run.count == 0 ? kSiteReadChar : kSitePhysicalEnd);
  if (run.at_end && run.last == kCtrlZ && run.last_kept)
    --line->len;
}

// One message per line of the flow file: msg with the line's subject and
// flag kludge.
void ConvertLines(const Text& flow_path, OutgoingMsg* msg, MsgWriter* writer) {
  TextFile f;
  int rc = TextOpenRead(flow_path, &f);
  if (rc != kDosOk)
    RunError(rc, kSiteOpen);
  for (;;) {
    bool eof = false;
    rc = TextEof(&f, &eof);
    if (rc != kDosOk)
      RunError(rc, kSiteEof);
    if (eof)
      break;
    Text line;
    ReadFlowLine(&f, &line);
    SplitFlowLine(line, &msg->FlagsKludge, &msg->Subject);
    WriteAttachMsg(*msg, writer);
  }
  rc = TextClose(&f);
  if (rc != kDosOk)
    RunError(rc, kSiteClose);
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

}  // namespace

void ConvertFlowFiles(const Config& cfg, MsgWriter* writer) {
  WriteEmptyLine();
  Text searching("Searching ");
  searching.Append(cfg.OutboundDir);
  searching.Append(" for *.?LO files...");
  WriteLine(searching.view());
  WriteEmptyLine();

  // The last flow file passed over because its node was busy; the search
  // takes only names after it, so no flow file is looked at twice for that.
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

    Text flag_name(base);
    flag_name.Append(".BSY");
    const Text flag_path = InOutbound(cfg.OutboundDir, flag_name.view());
    const BusyFlagResult flag = AcquireBusyFlag(flag_path);
    if (flag == kBusyFlagHeld) {
      Text busy("Node ");
      busy.Append(IntToStr(msg.Dest.Net));
      busy.Append('/');
      busy.Append(IntToStr(msg.Dest.Node));
      busy.Append(" is busy, skipping ");
      busy.Append(name);
      WriteLine(busy.view());
      skip_through = name;
      continue;
    }
    if (flag == kBusyFlagTakenOver) {
      Text taking("Taking over stale busy flag ");
      taking.Append(flag_name);
      WriteLine(taking.view());
    }

    const Text flow_path = InOutbound(cfg.OutboundDir, name.view());
    const uint16_t base_bits = static_cast<uint16_t>(kMsgFileAttached | kMsgBit10);
    msg.AttributeBase = static_cast<uint16_t>(FlavourBits(msg.FlavourLetter) | base_bits);
    msg.FromName = Text(kMailerName);
    msg.ToName = Text("SysOp");
    ConvertLines(flow_path, &msg, writer);

    // The messages must outlast a crash before their flow file goes.
    int rc = SyncWrittenMsgs(writer);
    if (rc != kDosOk)
      RunError(rc, kSiteSyncNetMail);
    rc = EraseFile(flow_path);
    if (rc != kDosOk)
      RunError(rc, kSiteErase);
    ReleaseBusyFlag(flag_path);
  }
}
