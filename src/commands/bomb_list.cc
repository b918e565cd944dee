// Taking apart the label lines and entry lines of BOMB.LST.
#include "commands/bomb_list.h"

#include "msg/msg_header.h"
#include "text/text_utils.h"

namespace {

// Position (from 1) of the first blank, 0 when there is none.
uint8_t FirstBlank(const Text& line) {
  for (std::size_t i = 1; i <= line.size(); ++i) {
    if (line.At(i) == ' ')
      return static_cast<uint8_t>(i);
  }
  return 0;
}

// Splits line at its first blank into the word in front and the rest after
// it. Without a blank both are the whole line: that is how "BOMB_TAG" alone
// has the label BOMB_TAG, and how an address alone is told apart (its rest
// equals its own token).
void SplitFirstWord(const Text& line, Text* word, Text* rest) {
  const uint8_t blank = FirstBlank(line);
  if (blank == 0) {
    *word = line;
    *rest = line;
    return;
  }
  *word = LeftStr(static_cast<uint8_t>(blank - 1), line);
  *rest = RightStr(static_cast<uint8_t>(line.size() - blank), line);
}

constexpr BombFlavour kFlavours[] = {
    {"CRASH", kMsgCrash, 'C', ""},
    {"HOLD", kMsgHoldForPickup, 'H', ""},
    // The line feed ends the FLAGS line the writer starts with this text.
    {"IMMEDIATE", 0, 'I', "IMM\r\n"},
    {"NORMAL", 0, 'N', ""},
};
constexpr BombFlavour kNoFlavour = {"", 0, 'N', ""};

}  // namespace

bool IsSkippedListLine(const Text& line) {
  return line.empty() || line.At(1) == ';';
}

bool LabelOfLine(const Text& line, Text* label) {
  Text word;
  Text rest;
  SplitFirstWord(StripChar('L', ' ', line), &word, &rest);
  if (!(UpperCase(word) == "BOMB_TAG"))
    return false;
  *label = StripChar('B', ' ', UpperCase(rest));
  return true;
}

EntryLine SplitEntryLine(const Text& line, Text* token, Text* rest) {
  if (IsSkippedListLine(line))
    return EntryLine::kSkipped;
  SplitFirstWord(StripChar('B', ' ', line), token, rest);
  *token = UpperCase(*token);
  return *token == "BOMB_TAG" ? EntryLine::kSectionEnd : EntryLine::kEntry;
}

const BombFlavour& ParseEntryTail(const Text& token, const Text& entry_rest,
                                  Text* to_name) {
  const Text rest = StripChar('L', ' ', entry_rest);
  const uint8_t b = LastPos(' ', rest);
  const Text last_word = UpperCase(RightStr(static_cast<uint8_t>(rest.size() - b), rest));
  for (const BombFlavour& f : kFlavours) {
    if (last_word == f.word) {
      *to_name = StripChar('R', ' ', LeftStr(b, rest));
      return f;
    }
  }
  *to_name = UpperCase(rest) == token ? Text("SysOp") : rest;
  return kNoFlavour;
}
