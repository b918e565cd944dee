// The words that name a command on the command line, in any case: the one
// matcher that the choice of the configuration file, the dispatch and the
// commands themselves share, so they can never disagree about a word.
#ifndef DOVRAKE_COMMANDS_COMMAND_WORD_H_
#define DOVRAKE_COMMANDS_COMMAND_WORD_H_

#include "text/text.h"

enum class CommandWord { kNone, kSend, kGet, kPoll, kBomb, kCleanup };

// SEND, GET, POLL, BOMB or CLEANUP in any case; kNone for every other text.
CommandWord CommandWordOf(const Text& param);

#endif  // DOVRAKE_COMMANDS_COMMAND_WORD_H_
