// SEND, GET and POLL: one file-attach, file-request or poll message for one
// node named on the command line.
//
// The command line is  [config] SEND address file [WITH text]
//                      [config] GET  address [name ...] [WITH text]
//                      [config] POLL address
// The command returns once the message is written or found to exist
// already; when the parameters cannot make a message, it ends the run at
// once, with exit code 0 and no run summary.
#include <string>

#include "address/node_address.h"
#include "commands/attach_params.h"
#include "commands/command_word.h"
#include "commands/commands.h"
#include "commands/poll_message.h"
#include "config/config.h"
#include "msg/msg_header.h"
#include "msg/msg_writer.h"
#include "platform/dos/command_line.h"
#include "platform/dos/dir_search.h"
#include "platform/run/console.h"
#include "platform/run/current_dir.h"
#include "platform/run/diagnostic.h"
#include "platform/run/end_stop.h"
#include "platform/run/subject_file.h"
#include "text/text_utils.h"

namespace {

// The first position whose word is a command with enough parameters after
// it: SEND needs the address and the file, GET and POLL the address only. A
// word without them does not stop the search; the search goes on at the next
// position, and only when no position qualifies are parameters missing.
CommandWord FindCommand(const CommandLine& cmd, int* p) {
  const int count = ParamCount(cmd);
  for (int i = 1; i <= count; ++i) {
    const CommandWord word = CommandWordOf(ParamStr(cmd, i));
    const bool enough = (word == CommandWord::kSend && count >= i + 2) ||
                        (word == CommandWord::kGet && count >= i + 1) ||
                        (word == CommandWord::kPoll && count >= i + 1);
    if (enough) {
      *p = i;
      return word;
    }
  }
  return CommandWord::kNone;
}

// GET's names: every parameter from p + 2 up to "WITH" (in any case) or the
// end of the line, joined by one blank, so that one request asks for all of
// them. *with_at is the position of WITH, 0 when there is none.
std::string RequestedNames(const CommandLine& cmd, int p, int* with_at) {
  std::string names;
  *with_at = 0;
  for (int i = p + 2; i <= ParamCount(cmd); ++i) {
    const Text word = ParamStr(cmd, i);
    if (UpperCase(word) == "WITH") {
      *with_at = i;
      break;
    }
    if (!names.empty())
      names += ' ';
    names += word.view();
  }
  return names;
}

// The messages from the sysop carry the sysop's name and the tear line.
void SetSysopSender(const Config& cfg, OutgoingMsg* msg) {
  msg->FromName = cfg.SysopName;
  msg->TearLine = true;
}

}  // namespace

void RunSendGetPoll(const CommandLine& cmd, const Config& cfg, MsgWriter* writer) {
  int p = 0;
  const CommandWord command = FindCommand(cmd, &p);
  if (command == CommandWord::kNone) {
    WriteEmptyLine();
    WriteLine("*** ERROR:  Missing parameters.");
    EndStop(StopKind::kUsage);
  }

  OutgoingMsg msg;
  if (!ParseNodeAddress(ParamStr(cmd, p + 1), cfg.PrimaryZone, &msg.Dest)) {
    WriteEmptyLine();
    WriteLine("*** ERROR:  Invalid Address **");
    WriteEmptyLine();
    EndStop(StopKind::kInvalidAddress);
  }

  // "F" is no letter the writer names, so all three are reported as NORMAL.
  msg.FlavourLetter = 'F';
  msg.FromName = Text(kMailerName);
  msg.ToName = Text("SysOp");

  switch (command) {
    case CommandWord::kSend:
      // The mailer needs a full path to find the file when it calls out.
      if (!MakeAbsolute(ParamStr(cmd, p + 2), cfg.HostReader, &msg.Subject)) {
        Text message("*** ERROR:  File lies on no drive: ");
        message.Append(ParamStr(cmd, p + 2));
        WriteEmptyLine();
        WriteLine(message.view());
        EndStop(StopKind::kOnNoDrive);
      }
      // A path too long for the subject is said first, whatever its length:
      // the existence test would look for it cut to the 79 characters of a
      // DOS path, and not find it.
      if (const std::string too_long = PathTooLongLine(msg.Subject.view());
          !too_long.empty()) {
        WriteEmptyLine();
        WriteLine(too_long);
        WriteEmptyLine();
        EndStop(StopKind::kPathTooLong);
      }
      if (!AttachedFileExists(msg.Subject)) {
        WriteEmptyLine();
        WriteLine("*** ERROR:  File not found");
        ReportLookedFor("file to send", msg.Subject);
        EndStop(StopKind::kFileNotFound);
      }
      if (const std::string not_plain = PathNotPlainLine(msg.Subject);
          !not_plain.empty()) {
        WriteEmptyLine();
        WriteLine(not_plain);
        WriteEmptyLine();
        EndStop(StopKind::kPathNotPlain);
      }
      ApplyWithRule(cmd, p, &msg);
      SetSysopSender(cfg, &msg);
      msg.AttributeBase = kMsgFileAttached | kMsgBit10;
      break;
    case CommandWord::kGet: {
      // The names are the remote node's, so they are passed as typed and
      // never tested here; without them the subject is empty. A subject cut
      // to fit would ask for a name the node does not have.
      int with_at = 0;
      const std::string names = RequestedNames(cmd, p, &with_at);
      if (const std::string too_long = PathTooLongLine(names); !too_long.empty()) {
        WriteEmptyLine();
        WriteLine(too_long);
        WriteEmptyLine();
        EndStop(StopKind::kPathTooLong);
      }
      if (with_at != 0) {
        msg.WithText = true;
        msg.WithTextPath = ParamStr(cmd, with_at + 1);
      }
      SetSysopSender(cfg, &msg);
      msg.Subject = Text(names);
      msg.AttributeBase = kMsgFileRequest | kMsgBit10;
      break;
    }
    case CommandWord::kPoll:
      // Parameters after the address are ignored; the sender stays "ARCmail".
      msg.Subject = Text(kPollSubject);
      msg.AttributeBase = kPollAttributeBase;
      break;
    default:
      return;
  }
  // A duplicate that the writer refused still ends as a completed run.
  WriteAttachMsg(msg, writer);
}
