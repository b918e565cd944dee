// The entries of the five commands. Each takes what it reads (the command
// line too, where it has parameters of its own), does its work
// and returns; the driver then ends the run with FinishRun. A command that
// cannot go on ends the run itself, through an error stop of its own (exit
// code 0, no run summary) or the run-time error report.
#ifndef DOVRAKE_COMMANDS_COMMANDS_H_
#define DOVRAKE_COMMANDS_COMMANDS_H_

#include "config/config.h"
#include "msg/msg_writer.h"
#include "platform/dos/command_line.h"

void ConvertFlowFiles(const Config& cfg, MsgWriter* writer);
void RunSendGetPoll(const CommandLine& cmd, const Config& cfg, MsgWriter* writer);
void RunBomb(const CommandLine& cmd, const Config& cfg, MsgWriter* writer);
void CleanupSentBundles(const Config& cfg);

#endif  // DOVRAKE_COMMANDS_COMMANDS_H_
