// One line of a flow file taken apart: the mark that tells the mailer what to
// do with the file after sending, and the file's path as the subject.
//
// The marks, by the line's first character:
//
//   "#"  truncate the file after sending: flag TFS
//   "^"  delete it after sending: flag KFS
//   "-"  delete it after sending, as "^": flag KFS
//   "@"  send it and leave it alone: no flag
//   "~"  already sent by the mailer: the line is skipped
//   "!"  a comment: the line is skipped
//
// For "#" and "^" the subject is the line without its leading "#"
// characters, then without its leading "^" characters, so "^#X" keeps its
// "#" and "#^X" loses both marks; "-" and "@" are one character and only that
// character is removed. Then trailing LF and CR characters go; blanks stay,
// since they may be part of a file name.
//
// A pure function of the line: it reads nothing and prints nothing. Returns
// false for a skipped line, whose flags and subject are then empty.
#ifndef DOVRAKE_COMMANDS_FLOW_LINE_H_
#define DOVRAKE_COMMANDS_FLOW_LINE_H_

#include "text/text.h"

bool SplitFlowLine(const Text& line, Text* flags, Text* subject);

#endif  // DOVRAKE_COMMANDS_FLOW_LINE_H_
