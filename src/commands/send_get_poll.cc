// SEND, GET and POLL: one file-attach, file-request or poll message for one
// node named on the command line.
//
// The command line is  [config] SEND address file [WITH text]
//                      [config] GET  address [names] [WITH text]
//                      [config] POLL address
// and the run ends here: through FinishRun once the message is written (or
// found to exist already), or at once, with exit code 0 and no run summary,
// when the parameters cannot make a message.
#include "address/node_address.h"
#include "commands/attach_params.h"
#include "commands/commands.h"
#include "commands/poll_message.h"
#include "config/config.h"
#include "driver/finish_run.h"
#include "driver/run_state.h"
#include "msg/msg_header.h"
#include "msg/msg_writer.h"
#include "platform/console.h"
#include "platform/diagnostic.h"
#include "platform/dir_search.h"
#include "platform/exit_status.h"
#include "platform/run_control.h"
#include "text/text_utils.h"

namespace {

enum class Command { kNone, kSend, kGet, kPoll };

// The first position whose word is a command with enough parameters after
// it: SEND needs the address and the file, GET and POLL the address only. A
// word without them does not stop the search; the search goes on at the next
// position, and only when no position qualifies are parameters missing.
Command FindCommand(int* p) {
  const int count = ParamCount();
  for (int i = 1; i <= count; ++i) {
    const Text word = UpperCase(ParamStr(i));
    Command found = Command::kNone;
    if (word == "SEND" && count >= i + 2)
      found = Command::kSend;
    if (word == "GET" && count >= i + 1)
      found = Command::kGet;
    if (word == "POLL" && count >= i + 1)
      found = Command::kPoll;
    if (found != Command::kNone) {
      *p = i;
      return found;
    }
  }
  return Command::kNone;
}

// The messages from the sysop carry the sysop's name and the tear line.
void SetSysopSender() {
  g_run.FromSysop = true;
  StoreHeaderText(g_msg_header.FromUserName, sizeof(g_msg_header.FromUserName),
                  g_config.SysopName);
}

}  // namespace

void RunSendGetPoll() {
  // The writer relies on the zero bytes to end every text field it leaves.
  ClearMsgHeader(&g_msg_header);

  int p = 0;
  const Command command = FindCommand(&p);
  if (command == Command::kNone) {
    WriteEmptyLine();
    WriteLine("*** ERROR:  Missing parameters.");
    EndStop(StopKind::kUsage);
  }

  if (!ParseNodeAddress(ParamStr(p + 1), g_config.PrimaryZone, &g_run.DestAddress)) {
    WriteEmptyLine();
    WriteLine("*** ERROR:  Invalid Address **");
    WriteEmptyLine();
    EndStop(StopKind::kInvalidAddress);
  }

  // "F" is no letter the writer names, so all three are reported as NORMAL.
  g_run.FlavourLetter = 'F';
  g_run.FlagsKludge = Text();

  switch (command) {
    case Command::kSend:
      // The mailer needs a full path to find the file when it calls out.
      if (!MakeAbsolute(ParamStr(p + 2), &g_run.AttachPath)) {
        Text message("*** ERROR:  File lies on no drive: ");
        message.Append(ParamStr(p + 2));
        WriteEmptyLine();
        WriteLine(message.view());
        EndStop(StopKind::kFileNotFound);
      }
      if (!FileExists(g_run.AttachPath)) {
        WriteEmptyLine();
        WriteLine("*** ERROR:  File not found");
        ReportLookedFor("file to send", g_run.AttachPath);
        EndStop(StopKind::kFileNotFound);
      }
      ApplyWithRule(p);
      SetSysopSender();
      WriteAttachMsg(kMsgFileAttached | kMsgBit10, g_run.AttachPath, Text("SysOp"));
      break;
    case Command::kGet:
      // The names are the remote node's, so they are passed as typed and
      // never tested here; without them the subject is empty.
      ApplyWithRule(p);
      SetSysopSender();
      WriteAttachMsg(kMsgFileRequest | kMsgBit10, ParamStr(p + 2), Text("SysOp"));
      break;
    case Command::kPoll:
      // Parameters after the address are ignored; the sender stays "ARCmail".
      WriteAttachMsg(kPollAttributeBase, Text(kPollSubject), Text("SysOp"));
      break;
    case Command::kNone:
      break;
  }

  // A duplicate that the writer refused still ends as a completed run.
  FinishRun();
}
