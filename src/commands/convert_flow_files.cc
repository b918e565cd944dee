// The default command: every flow file NNNNMMMM.xLO of the outbound
// directories becomes stored file-attach messages, one per line, and is then
// erased.
//
// The contract, step by step:
//
//  1. The directories are the configured outbound, its point directories,
//     and the zone outbounds beside it with theirs (outbound_dirs.h); each
//     is announced with its "Searching" line and converted in turn, in the
//     steps below.
//  2. The directory is searched for "*.?LO" (ordinary files only). The first
//     match is taken; when there is none, the next directory follows, and
//     after the last the run ends through FinishRun.
//  3. The match's base name and the directory give the destination zone,
//     net, node and point, the letter after its "." the flavour.
//  4. The node's busy flag (the base name and ".BSY") is taken beside the
//     flow file. When a live program holds it, the flow file is left for a
//     later run with one line saying so, and the search goes on after it
//     (step 8).
//  5. Each line of the flow file is read up to its LF and, by its mark
//     (flow_line.h), is skipped (already sent, or a comment) or becomes one
//     call of WriteAttachMsg. A line that names a host file ("/srv/...")
//     gets that file's DOS path as its subject. The writer refuses a line
//     already stored for the node, so converting a flow file twice creates
//     nothing twice. A flow file with no line to send is a poll request and
//     becomes one poll message of its flavour.
//  6. Only when every line is a complete message on disk (the writer flushes
//     each one, and the NetMail directory is flushed here) is the flow file
//     erased. A run that stops before that leaves the flow file in place, and
//     the next run converts the rest. A flow file holding a line that cannot
//     be sent to a DOS mailer is kept, with a warning line.
//  7. The busy flag is given back.
//  8. The search starts again from the beginning, so each time the first flow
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
#include <vector>

#include "address/node_address.h"
#include "commands/busy_flag.h"
#include "commands/commands.h"
#include "commands/flow_subject.h"
#include "commands/outbound_dirs.h"
#include "commands/poll_message.h"
#include "config/config.h"
#include "driver/finish_run.h"
#include "driver/run_state.h"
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

// The first flow file of dir that sorts after skip_through (all of them
// when it is empty). The search is scoped here so that its storage is gone
// before the run ends.
bool FindFlowFile(const Text& dir, const Text& skip_through, Text* name) {
  Text pattern = dir;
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

// What became of the lines of one flow file.
struct FlowLines {
  int to_send = 0;  // lines that are no skipped mark, kept ones included
  int kept = 0;     // lines that no DOS path can name
};

void WarnKept(const Text& flow_path, const Text& subject) {
  Text warning("*** WARNING:  ");
  warning.Append(flow_path);
  warning.Append(" keeps ");
  warning.Append(subject);
  warning.Append(": the file lies on no drive.");
  WriteLine(warning.view());
}

// One message per line of the flow file, each with a header cleared anew.
FlowLines ConvertLines(const Text& flow_path, uint16_t attribute_base) {
  static const Text kToName("SysOp");
  FlowLines lines;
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
    ClearMsgHeader(&g_msg_header);
    Text line;
    ReadFlowLine(&f, &line);
    Text subject;
    const FlowSubject what = FlowLineSubject(line, &g_run.FlagsKludge, &subject);
    if (what == FlowSubject::kSkipped)
      continue;
    ++lines.to_send;
    if (what == FlowSubject::kNoDrive) {
      WarnKept(flow_path, subject);
      ++lines.kept;
      continue;
    }
    WriteAttachMsg(attribute_base, subject, kToName);
  }
  rc = TextClose(&f);
  if (rc != kDosOk)
    RunError(rc, kSiteClose);
  return lines;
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

// Converts every flow file of one directory of the outbound.
void ConvertDir(const OutboundDir& dir) {
  WriteEmptyLine();
  Text searching("Searching ");
  searching.Append(dir.path);
  searching.Append(" for *.?LO files...");
  WriteLine(searching.view());
  WriteEmptyLine();

  // The last flow file passed over because its node was busy (or because
  // its name names no node); the search takes only names after it, so no
  // flow file is looked at twice for that.
  Text skip_through;
  Text name;
  while (FindFlowFile(dir.path, skip_through, &name)) {
    const std::size_t dot = name.view().find('.');
    const std::string_view base = name.view().substr(0, dot);
    const Text flow_path = InDir(dir.path, name.view());
    if (!FlowFileAddress(dir, Text(base), &g_run.DestAddress)) {
      Text warning("*** WARNING:  ");
      warning.Append(flow_path);
      warning.Append(" names no point; it is left alone.");
      WriteLine(warning.view());
      skip_through = name;
      continue;
    }
    const char letter = dot + 1 < name.size() ? name.view()[dot + 1] : '\0';
    g_run.FlavourLetter = UpperCase(Text(std::string_view(&letter, 1))).At(1);

    Text flag_name(base);
    flag_name.Append(".BSY");
    const Text flag_path = InDir(dir.path, flag_name.view());
    const BusyFlagResult flag = AcquireBusyFlag(flag_path);
    if (flag == kBusyFlagHeld) {
      Text busy("Node ");
      busy.Append(IntToStr(g_run.DestAddress.Net));
      busy.Append('/');
      busy.Append(IntToStr(g_run.DestAddress.Node));
      if (g_run.DestAddress.Point != 0) {
        busy.Append('.');
        busy.Append(IntToStr(g_run.DestAddress.Point));
      }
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

    const uint16_t flavour = FlavourBits(g_run.FlavourLetter);
    const uint16_t base_bits = static_cast<uint16_t>(kMsgFileAttached | kMsgBit10);
    const FlowLines lines =
        ConvertLines(flow_path, static_cast<uint16_t>(flavour | base_bits));
    if (lines.to_send == 0) {
      // Nothing to send: the mailer is asked to call the node all the same.
      ClearMsgHeader(&g_msg_header);
      g_run.FlagsKludge = Text();
      WriteAttachMsg(static_cast<uint16_t>(kPollAttributeBase | flavour),
                     Text(kPollSubject), Text("SysOp"));
    }

    // The messages must outlast a crash before their flow file goes.
    int rc = SyncWrittenMsgs();
    if (rc != kDosOk)
      RunError(rc, kSiteSyncNetMail);
    if (lines.kept == 0) {
      rc = EraseFile(flow_path);
      if (rc != kDosOk)
        RunError(rc, kSiteErase);
    } else {
      skip_through = name;
    }
    ReleaseBusyFlag(flag_path);
  }
}

}  // namespace

void ConvertFlowFiles() {
  std::vector<OutboundDir> dirs;
  ListOutboundDirs(g_config.OutboundDir, g_config.PrimaryZone, g_config.OutboundOnly,
                   &dirs);
  for (const OutboundDir& dir : dirs)
    ConvertDir(dir);
  FinishRun();
}
