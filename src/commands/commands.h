// The entries of the five commands. None of them returns: each ends the run
// through FinishRun or through an error stop of its own.
#ifndef DOVRAKE_COMMANDS_COMMANDS_H_
#define DOVRAKE_COMMANDS_COMMANDS_H_

[[noreturn]] void ConvertFlowFiles();
[[noreturn]] void RunSendGetPoll();
[[noreturn]] void RunBomb();
[[noreturn]] void CleanupSentBundles();

#endif  // DOVRAKE_COMMANDS_COMMANDS_H_
