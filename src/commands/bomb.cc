// BOMB: one file-attach message for every node that BOMB.LST lists under a
// label.
//
// The command line is  [config] BOMB label file [WITH text].  BOMB.LST is
// found in the current directory or along PATH and read once, top to bottom:
// first up to the label line "BOMB_TAG label", then entry by entry up to the
// next label line or the end of the file. Each entry is
//
//     zone:net/node [name words] [CRASH|HOLD|IMMEDIATE|NORMAL]
//
// and gets its message before the next line is read, so a run cut short
// leaves whole messages for the entries read so far. A bad entry is reported
// and skipped; the file to send is settled at the first usable entry, and
// when it does not exist the run stops before any message is written.
#include "address/node_address.h"
#include "commands/attach_params.h"
#include "commands/bomb_list.h"
#include "commands/commands.h"
#include "config/config.h"
#include "driver/finish_run.h"
#include "driver/run_state.h"
#include "msg/msg_header.h"
#include "msg/msg_writer.h"
#include "platform/console.h"
#include "platform/diagnostic.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/exit_status.h"
#include "platform/host_failure.h"
#include "platform/run_control.h"
#include "platform/text_file.h"
#include "text/text_utils.h"

namespace {

// Code sites of the run-time error report for failures in reading the list.
constexpr uint32_t kSiteListEof = CodeSite(0x4300, 0x0110);
constexpr uint32_t kSiteListRead = CodeSite(0x4300, 0x0120);
constexpr uint32_t kSiteListClose = CodeSite(0x4300, 0x0130);

// The list, open for the whole of one call.
TextFile g_list;

// Ends the run with exit code 0 after an empty line, the message and an
// empty line: the framing of every BOMB stop.
[[noreturn]] void Stop(std::string_view message, StopKind kind) {
  WriteEmptyLine();
  WriteLine(message);
  WriteEmptyLine();
  EndStop(kind);
}

// Reads the next line of the list into *line; false at the end of the list.
// A failure of the file after it was opened ends the run with the report.
bool NextListLine(Text* line) {
  bool eof = false;
  int err = TextEof(&g_list, &eof);
  if (err != kDosOk)
    RunError(err, kSiteListEof);
  if (eof)
    return false;
  err = TextReadLine(&g_list, line);
  if (err != kDosOk)
    RunError(err, kSiteListRead);
  return true;
}

// Reads up to and including the first label line whose label is wanted.
// False when the list ends first.
bool SeekLabel(const Text& wanted) {
  Text line;
  while (NextListLine(&line)) {
    if (IsSkippedListLine(line))
      continue;
    Text label;
    if (LabelOfLine(line, &label) && label == wanted)
      return true;
  }
  return false;
}

// The file and the WITH text are the same for every message of the run, so
// they are settled once, when the first message is about to be written. A
// section with no usable entry never looks for the file.
void SettleAttachment(int p) {
  if (!MakeAbsolute(ParamStr(p + 2), &g_run.AttachPath)) {
    Text message("*** ERROR:  File lies on no drive: ");
    message.Append(ParamStr(p + 2));
    TextClose(&g_list);
    Stop(message.view(), StopKind::kFileNotFound);
  }
  if (!FileExists(g_run.AttachPath)) {
    Text message("*** ERROR:  File not found...");
    message.Append(g_run.AttachPath);
    TextClose(&g_list);
    ReportLookedFor("file to send", g_run.AttachPath);
    Stop(message.view(), StopKind::kFileNotFound);
  }
  ApplyWithRule(p);
  g_run.FromSysop = true;
}

// Reads the section entry by entry, writing each message before the next
// line is read, up to the next label line or the end of the list.
void SendToSection(int p) {
  bool first_usable = true;
  Text line;
  while (NextListLine(&line)) {
    Text token;
    Text rest;
    const EntryLine kind = SplitEntryLine(line, &token, &rest);
    if (kind == EntryLine::kSkipped)
      continue;
    if (kind == EntryLine::kSectionEnd)
      return;

    ClearMsgHeader(&g_msg_header);
    if (!ParseNodeAddress(token, g_config.PrimaryZone, &g_run.DestAddress)) {
      Text message("*** ERROR:  Invalid Address... (");
      message.Append(token);
      message.Append(')');
      WriteEmptyLine();
      WriteLine(message.view());
      WriteEmptyLine();
      continue;
    }

    Text to_name;
    const BombFlavour& flavour = ParseEntryTail(token, rest, &to_name);
    g_run.FlavourLetter = flavour.letter;
    g_run.FlagsKludge = Text(flavour.kludge);

    if (first_usable) {
      SettleAttachment(p);
      first_usable = false;
    }

    StoreHeaderText(g_msg_header.FromUserName, sizeof(g_msg_header.FromUserName),
                    g_config.SysopName);
    WriteAttachMsg(static_cast<uint16_t>(kMsgFileAttached | kMsgBit10 | flavour.bits),
                   g_run.AttachPath, to_name);
  }
}

}  // namespace

void RunBomb() {
  // With a configuration file named in front, every position moves by one.
  const int p = UpperCase(ParamStr(1)) == "BOMB" ? 1 : 2;
  if (ParamCount() < 3)
    Stop("Invalid number of parameters...", StopKind::kUsage);

  Text list_path("BOMB.LST");
  if (!FileExists(list_path)) {
    list_path = PathSearch(Text("BOMB.LST"), GetEnvVar(Text("PATH")));
    if (list_path.empty()) {
      ReportLookedForAlongPath("list", Text("BOMB.LST"), GetEnvVar(Text("PATH")));
      Stop("Could not find BOMB.LST...", StopKind::kFileNotFound);
    }
  }

  WriteLine("Reading BOMB.LST...");
  WriteEmptyLine();

  if (TextOpenRead(list_path, &g_list) != kDosOk) {
    // The open has noted what the host said.
    WriteDiagnostic(HostFailureLine(LastHostFailure()));
    Stop("*** ERROR reading BOMB.LST...", StopKind::kFileNotFound);
  }

  const Text label = UpperCase(ParamStr(p + 1));
  if (SeekLabel(label)) {
    SendToSection(p);
  } else {
    // Not a stop: the run ends normally, with nothing sent.
    Text warning("*** Warning:  ");
    warning.Append(label);
    warning.Append(" label not found in BOMB.LST...");
    WriteLine(warning.view());
  }

  const int err = TextClose(&g_list);
  if (err != kDosOk)
    RunError(err, kSiteListClose);
  FinishRun();
}
