// Placeholder until the command lands: the run ends with a clear line.
#include "commands/commands.h"
#include "platform/console.h"
#include "platform/run_control.h"

void RunSendGetPoll() {
  WriteEmptyLine();
  WriteLine("*** ERROR:  This command is not available in this build.");
  WriteEmptyLine();
  EndRun(0);
}
