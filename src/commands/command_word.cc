// The command words; see command_word.h.
#include "commands/command_word.h"

#include <string_view>

#include "text/text_utils.h"

// Upper-cases the parameter once and compares it whole with a fixed table, so "poll" gives kPoll
// while "POL" falls through to kNone.
CommandWord CommandWordOf(const Text& param) {
  // Words here must be in capitals: only the parameter is upper-cased before comparing.
  static constexpr struct {
    std::string_view word;
    CommandWord command;
  } kWords[] = {
      {"SEND", CommandWord::kSend},       {"GET", CommandWord::kGet},
      {"POLL", CommandWord::kPoll},       {"BOMB", CommandWord::kBomb},
      {"CLEANUP", CommandWord::kCleanup},
  };
  const Text upper = UpperCase(param);
  for (const auto& w : kWords) {
    if (upper == w.word)
      return w.command;
  }
  return CommandWord::kNone;
}
