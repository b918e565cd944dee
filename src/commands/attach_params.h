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
#include <string_view>

#include "msg/msg_writer.h"
#include "platform/dos/command_line.h"
#include "text/text.h"

// The file as the subject of the messages, in the form their reader opens
// (host_reader: a tosser or mailer on this host, MSG_READER HOST):
//
//  - A host path, as a Linux shell gives it ("/srv/fido/files/news.zip"):
//    for a DOS mailer, the DOS path of the file the kernel opens, and false
//    when it lies on no drive (a host path that names no host file is taken
//    as the DOS path it may be, below); for a reader on this host, the path
//    as it stands.
//  - A relative host path, written with "/" ("files/info.txt",
//    "./files/info.txt", "../pub/x.zip"): taken from the working directory,
//    then as a host path above.
//  - A file that begins with a drive letter and a colon is kept as typed,
//    even "D:X.ZIP" that is relative to D:'s own directory. Any other file,
//    an empty one or one that begins with "\" included, gets the current
//    directory of the current drive in front, joined by "\" unless that
//    directory is a root ("C:\", the only three-character form), so the
//    root gives "C:\X.ZIP" and not "C:\\X.ZIP". For a reader on this host
//    that DOS path becomes the host path of its file, spelled as on disk,
//    and false when its drive does not exist.
//
// The result is cut to 255 characters.
bool MakeAbsolute(const Text& file, bool host_reader, Text* path);
// Whether the file it names exists: AttachedFileExists (subject_file.h).

// p is the position of the command word. When parameter p + 3 is "WITH", in
// any case, sets msg->WithText and stores parameter p + 4 as typed (empty
// when the command line ends there) in msg->WithTextPath. Any other word at
// p + 3, and everything after p + 4, is ignored.
void ApplyWithRule(const CommandLine& cmd, int p, OutgoingMsg* msg);

// The stop line of SEND, GET and BOMB for a subject that a message would not
// hold whole: "*** ERROR:  Path too long for a subject (71 characters at
// most): " and the subject, however long. Empty when it fits.
std::string PathTooLongLine(std::string_view subject);

// The stop line of SEND and BOMB for a path that holds a blank or a control
// byte, which a mailer would read as two names or as control text: "***
// ERROR:  Blank or control character in the path of the file to send: "
// and the path, control bytes shown as "\x1b". Empty for a plain path.
std::string PathNotPlainLine(const Text& path);

#endif  // DOVRAKE_COMMANDS_ATTACH_PARAMS_H_
