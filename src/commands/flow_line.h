// One line of a flow file taken apart: the mark that tells the mailer what to
// do with the file after sending, and the file's path as the subject.
//
// A leading "#" asks for the file to be truncated after sending (flag TFS), a
// leading "^" for it to be deleted (KFS). The subject is the line without its
// leading "#" characters, then without its leading "^" characters, then
// without its trailing LF and CR characters; blanks stay, since they may be
// part of a file name. So "^#X" keeps its "#" and "#^X" loses both marks.
//
// A pure function of the line: it reads nothing and prints nothing.
#ifndef DOVRAKE_COMMANDS_FLOW_LINE_H_
#define DOVRAKE_COMMANDS_FLOW_LINE_H_

#include "text/text.h"

void SplitFlowLine(const Text& line, Text* flags, Text* subject);

#endif  // DOVRAKE_COMMANDS_FLOW_LINE_H_
