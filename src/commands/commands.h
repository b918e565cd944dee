// The entries of the five commands. Each takes what it reads (the command
// line too, where it has parameters of its own), does its work
// and returns; the driver then ends the run with FinishRun. A command that
// cannot go on ends the run itself, through an error stop of its own (exit
// code 0, no run summary) or the run-time error report.
#ifndef DOVRAKE_COMMANDS_COMMANDS_H_
#define DOVRAKE_COMMANDS_COMMANDS_H_

#include <cstdint>

#include "config/config.h"
#include "msg/msg_writer.h"
#include "platform/dos/command_line.h"

// What a command did besides the messages its writer counts, for the run's
// summary line and its exit status.
struct CommandTally {
  int32_t FlowFilesConverted = 0;
  // Left where they are for something the sysop must see to: a flow file
  // that cannot be read or erased, whose busy flag cannot be made, or that
  // is no regular file or names no point. A busy node's are not counted.
  int32_t FlowFilesPassedOver = 0;
  int32_t BundlesCut = 0;
};

void ConvertFlowFiles(const Config& cfg, MsgWriter* writer, CommandTally* tally);
void RunSendGetPoll(const CommandLine& cmd, const Config& cfg, MsgWriter* writer);
void RunBomb(const CommandLine& cmd, const Config& cfg, MsgWriter* writer);
void CleanupSentBundles(const Config& cfg, CommandTally* tally);

#endif  // DOVRAKE_COMMANDS_COMMANDS_H_
