// The two command-line rules that SEND and BOMB share: how the file to send
// is made absolute, and how "WITH" names the text appended to each message.
//
// Both commands call MakeAbsolute once for the file parameter and store the
// result in g_run.AttachPath (or stop when it returns false); ApplyWithRule(p)
// then looks at the parameters after it. Keeping one copy of each rule means the two
// commands can never disagree about which file a message attaches or which text it
// carries.
#ifndef DOVRAKE_COMMANDS_ATTACH_PARAMS_H_
#define DOVRAKE_COMMANDS_ATTACH_PARAMS_H_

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
// any case, sets g_run.WithText and stores parameter p + 4 as typed (empty
// when the command line ends there) in g_run.WithTextPath. Any other word at
// p + 3, and everything after p + 4, is ignored.
void ApplyWithRule(int p);

#endif  // DOVRAKE_COMMANDS_ATTACH_PARAMS_H_
