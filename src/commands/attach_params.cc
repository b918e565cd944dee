// The making of the attached file absolute and the WITH rule; see
// attach_params.h.
#include "commands/attach_params.h"

#include "driver/run_state.h"
#include "platform/dir_search.h"
#include "platform/host_file.h"
#include "platform/run_control.h"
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

void ApplyWithRule(int p) {
  if (ParamCount() < p + 3)
    return;
  if (!(UpperCase(ParamStr(p + 3)) == "WITH"))
    return;
  g_run.WithText = true;
  g_run.WithTextPath = ParamStr(p + 4);
}
