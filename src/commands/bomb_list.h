// The lines of BOMB.LST taken apart, without the file: what the reader of the
// list decides for each line it has read.
//
// Words are separated by blanks (the space only) and matched after
// upper-casing. A line that is empty or whose very first character is ";"
// says nothing; a ";" after blanks is no comment. A label line is
// "BOMB_TAG label"; an entry line is
//
//     zone:net/node [name words] [CRASH|HOLD|IMMEDIATE|NORMAL]
//
// Calling sequence, per line read: while seeking the label, IsSkippedListLine
// and then LabelOfLine; inside the section, SplitEntryLine, then (for an
// entry) ParseNodeAddress on the token and, for a usable address,
// ParseEntryTail. All of them are pure: they read nothing, print nothing and
// never fail.
#ifndef DOVRAKE_COMMANDS_BOMB_LIST_H_
#define DOVRAKE_COMMANDS_BOMB_LIST_H_

#include <cstdint>

#include "text/text.h"

// Empty lines and lines that begin with ";" in their first column.
bool IsSkippedListLine(const Text& line);

// True when line (not a skipped one) is a label line: its first word after
// leading blanks is BOMB_TAG. *label is then what follows the first blank,
// upper-cased and without blanks at both ends; BOMB_TAG alone is the label
// BOMB_TAG.
bool LabelOfLine(const Text& line, Text* label);

enum class EntryLine { kSkipped, kSectionEnd, kEntry };

// A line inside the section. For kEntry, *token is the address word
// upper-cased and *rest what follows it and its blank (the whole line, in its
// own case, when there is no blank). Any label line ends the section.
EntryLine SplitEntryLine(const Text& line, Text* token, Text* rest);

// What the last word of an entry selects.
struct BombFlavour {
  const char* word;
  uint16_t bits;  // added to the file-attach base
  char letter;    // the word the writer prints
  const char* kludge;
};

// The flavour named by the last word of rest, and the To name: the words in
// front of a flavour word, or the whole rest when the last word is none. An
// entry that is its address alone goes to "SysOp".
const BombFlavour& ParseEntryTail(const Text& token, const Text& rest, Text* to_name);

#endif  // DOVRAKE_COMMANDS_BOMB_LIST_H_
