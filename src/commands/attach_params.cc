// The making of the attached file absolute and the WITH rule; see
// attach_params.h. One copy of each rule for SEND and BOMB, so that the two
// can never disagree about which file a message attaches or which text it
// carries.
#include "commands/attach_params.h"

#include "commands/subject_limit.h"
#include "platform/dos/command_line.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/host_file.h"
#include "platform/run/current_dir.h"
#include "text/text_utils.h"

bool MakeAbsolute(const Text& file, Text* path) {
  // A host path, typed in a shell beside the DOS mailer: the mailer needs
  // the DOS path of that file.
  switch (DosPathOfHostFile(file, path)) {
    case HostFile::kDosPath:
      return true;
    case HostFile::kOnNoDrive:
      return false;
    case HostFile::kNotHostFile:
      break;
  }

  // A drive letter and a colon: the user chose the place, keep it as typed.
  if (file.size() >= 2 && file.At(2) == ':') {
    *path = file;
    return true;
  }

  // Everything else counts from the current directory, a leading "\" too;
  // the file text itself is not changed.
  *path = CurrentDir();
  if (path->size() != 3)
    path->Append('\\');
  path->Append(file);
  return true;
}

void ApplyWithRule(const CommandLine& cmd, int p, OutgoingMsg* msg) {
  if (ParamCount(cmd) < p + 3)
    return;
  if (!(UpperCase(ParamStr(cmd, p + 3)) == "WITH"))
    return;
  msg->WithText = true;
  msg->WithTextPath = ParamStr(cmd, p + 4);
}

std::string PathTooLongLine(const Text& path) {
  if (SubjectFits(path))
    return std::string();
  return "*** ERROR:  Path too long for a subject (71 characters at most): " +
         std::string(path.view());
}
