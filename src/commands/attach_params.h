// The two command-line rules that SEND and BOMB share: how the file to send
// is made absolute, and how "WITH" names the text appended to each message.
//
// Calling sequence: MakeAbsolute once for the file parameter, whose result
// is the subject of the command's messages (the command stops when it
// returns false); then ApplyWithRule(cmd, p, msg) for the parameters after it.
// Neither prints.
#ifndef DOVRAKE_COMMANDS_ATTACH_PARAMS_H_
#define DOVRAKE_COMMANDS_ATTACH_PARAMS_H_

#include <string>

#include "msg/msg_writer.h"
#include "platform/dos/command_line.h"
#include "text/text.h"

// A host path that names an existing host file, as a Linux shell gives it
// ("/srv/fido/files/news.zip"), becomes that file's DOS path; when the file
// lies on no drive there is none, and the result is false. A file that
// begins with a drive letter and a colon is kept as typed, even "D:X.ZIP"
// that is relative to D:'s own directory. Any other file, an empty one or one
// that begins with "\" included, gets the current directory of the current
// drive in front, joined by "\" unless that directory is a root ("C:\", the
// only three-character form), so the root gives "C:\X.ZIP" and not
// "C:\\X.ZIP". The result is cut to 255 characters.
bool MakeAbsolute(const Text& file, Text* path);

// p is the position of the command word. When parameter p + 3 is "WITH", in
// any case, sets msg->WithText and stores parameter p + 4 as typed (empty
// when the command line ends there) in msg->WithTextPath. Any other word at
// p + 3, and everything after p + 4, is ignored.
void ApplyWithRule(const CommandLine& cmd, int p, OutgoingMsg* msg);

// The stop line of SEND and BOMB for a file whose absolute path would not fit
// a message's subject whole: "*** ERROR:  Path too long for a subject (71
// characters at most): " and the path. Empty when the path fits.
std::string PathTooLongLine(const Text& path);

#endif  // DOVRAKE_COMMANDS_ATTACH_PARAMS_H_
