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
#include "commands/command_word.h"
#include "commands/commands.h"
#include "config/config.h"
#include "msg/msg_header.h"
#include "msg/msg_writer.h"
#include "platform/dos/clock.h"
#include "platform/dos/command_line.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_failure.h"
#include "platform/files/text_file.h"
#include "platform/run/console.h"
#include "platform/run/current_dir.h"
#include "platform/run/diagnostic.h"
#include "platform/run/end_stop.h"
#include "platform/run/run_error.h"
#include "platform/run/settings.h"
#include "platform/run/subject_file.h"
#include "text/text_utils.h"

namespace {

// Ends the run as a stop of kind after an empty line, the message and an
// empty line: the framing of every BOMB stop.
[[noreturn]] void Stop(std::string_view message, StopKind kind) {
  WriteEmptyLine();
  WriteLine(message);
  WriteEmptyLine();
  EndStop(kind);
}

// Reads the next line of the list into *line; false at the end of the list.
// A failure of the file after it was opened ends the run with the report.
bool NextListLine(TextFile* list, Text* line) {
  bool eof = false;
  int err = TextEof(list, &eof);
  if (err != kDosOk)
    RunError(err, kSiteBombListEof);
  if (eof)
    return false;
  err = TextReadLine(list, line);
  if (err != kDosOk)
    RunError(err, kSiteBombListRead);
  return true;
}

// Reads up to and including the first label line whose label is wanted.
// False when the list ends first.
bool SeekLabel(TextFile* list, const Text& wanted) {
  Text line;
  while (NextListLine(list, &line)) {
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
void SettleAttachment(const CommandLine& cmd, const Config& cfg, int p, TextFile* list,
                      OutgoingMsg* msg) {
  if (!MakeAbsolute(ParamStr(cmd, p + 2), cfg.HostReader, &msg->Subject)) {
    Text message("*** ERROR:  File lies on no drive: ");
    message.Append(ParamStr(cmd, p + 2));
    TextClose(list);
    Stop(message.view(), StopKind::kOnNoDrive);
  }
  // Too long first, as for SEND: a path over 79 characters would be looked
  // for cut, and not found.
  const std::string too_long = PathTooLongLine(msg->Subject.view());
  if (!too_long.empty()) {
    TextClose(list);
    Stop(too_long, StopKind::kPathTooLong);
  }
  if (!AttachedFileExists(msg->Subject)) {
    Text message("*** ERROR:  File not found...");
    message.Append(msg->Subject);
    TextClose(list);
    ReportLookedFor("file to send", msg->Subject);
    Stop(message.view(), StopKind::kFileNotFound);
  }
  const std::string not_plain = PathNotPlainLine(msg->Subject);
  if (!not_plain.empty()) {
    TextClose(list);
    Stop(not_plain, StopKind::kPathNotPlain);
  }
  ApplyWithRule(cmd, p, msg);
  msg->FromName = cfg.SysopName;
  msg->TearLine = true;
}

// Reads the section entry by entry, writing each message before the next
// line is read, up to the next label line or the end of the list.
void SendToSection(const CommandLine& cmd, const Config& cfg, int p, TextFile* list,
                   MsgWriter* writer) {
  OutgoingMsg msg;
  bool first_usable = true;
  Text line;
  while (NextListLine(list, &line)) {
    Text token;
    Text rest;
    const EntryLine kind = SplitEntryLine(line, &token, &rest);
    if (kind == EntryLine::kSkipped)
      continue;
    if (kind == EntryLine::kSectionEnd)
      return;

    if (!ParseNodeAddress(token, cfg.PrimaryZone, &msg.Dest)) {
      Text message("*** ERROR:  Invalid Address... (");
      message.Append(token);
      message.Append(')');
      WriteEmptyLine();
      WriteLine(message.view());
      WriteEmptyLine();
      continue;
    }

    const BombFlavour& flavour = ParseEntryTail(token, rest, &msg.ToName);
    msg.FlavourLetter = flavour.letter;
    msg.FlagsKludge = Text(flavour.kludge);
    msg.AttributeBase =
        static_cast<uint16_t>(kMsgFileAttached | kMsgBit10 | flavour.bits);

    if (first_usable) {
      SettleAttachment(cmd, cfg, p, list, &msg);
      first_usable = false;
    }
    WriteAttachMsg(msg, writer);
  }
}

}  // namespace

void RunBomb(const CommandLine& cmd, const Config& cfg, MsgWriter* writer) {
  // With a configuration file named in front, every position moves by one.
  const int p = CommandWordOf(ParamStr(cmd, 1)) == CommandWord::kBomb ? 1 : 2;
  if (ParamCount(cmd) < 3)
    Stop("Invalid number of parameters...", StopKind::kUsage);

  Text list_path("BOMB.LST");
  if (!FileExists(list_path)) {
    list_path = PathSearch(Text("BOMB.LST"), GetEnvVar(Text("PATH")));
    if (list_path.empty()) {
      ReportLookedForAlongPath("list", Text("BOMB.LST"), GetEnvVar(Text("PATH")));
      Stop("Could not find BOMB.LST...", StopKind::kFileNotFound);
    }
  }

  WriteProgressLine("Reading BOMB.LST...");
  WriteEmptyLine();

  // The list, open for the whole of the command.
  TextFile list;
  if (TextOpenRead(list_path, &list) != kDosOk) {
    // The open has noted what the host said.
    WriteDiagnostic(HostFailureLine(LastHostFailure()));
    Stop("*** ERROR reading BOMB.LST...", StopKind::kListUnreadable);
  }

  const Text label = UpperCase(ParamStr(cmd, p + 1));
  if (SeekLabel(&list, label)) {
    SendToSection(cmd, cfg, p, &list, writer);
  } else {
    // Not a stop: the run ends normally, with nothing sent.
    Text warning("*** Warning:  ");
    warning.Append(label);
    warning.Append(" label not found in BOMB.LST...");
    WriteLine(warning.view());
  }

  const int err = TextClose(&list);
  if (err != kDosOk)
    RunError(err, kSiteBombListClose);
}
