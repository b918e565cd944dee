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

namespace {

// A host path as the subject: as it stands for a reader on this host, the
// DOS path of the file the kernel opens for a DOS mailer (kNotHostFile: no
// such host file, *path unchanged).
HostFile HostFileSubject(const Text& host, bool host_reader, Text* path) {
  if (!host_reader)
    return DosPathOfHostFile(host, path);
  *path = host;
  return HostFile::kDosPath;
}

}  // namespace

bool MakeAbsolute(const Text& file, bool host_reader, Text* path) {
  const bool drive = file.size() >= 2 && file.At(2) == ':';
  const bool slash = file.view().find('/') != std::string_view::npos;
  // A relative host path, typed in a shell: from the working directory. One
  // that names no host file is kept, and the existence test says so.
  if (!drive && slash && file.At(1) != '/') {
    const std::string host = HostAbsolute(file);
    const Text absolute(host);
    if (host.size() > Text::kCapacity) {
      *path = absolute;  // cut, and not converted: the run stops for it
      return true;
    }
    const HostFile found = HostFileSubject(absolute, host_reader, path);
    if (found == HostFile::kNotHostFile)
      *path = absolute;
    return found != HostFile::kOnNoDrive;
  }

  // A host path, typed in a shell beside the mailer; one that names no host
  // file may still be the DOS path it reads as, below.
  if (!file.empty() && file.At(1) == '/') {
    const HostFile found = HostFileSubject(file, host_reader, path);
    if (found != HostFile::kNotHostFile)
      return found == HostFile::kDosPath;
  }

  Text dos;
  if (drive) {
    // A drive letter and a colon: the user chose the place, keep it as typed.
    dos = file;
  } else {
    // Everything else counts from the current directory, a leading "\" too;
    // the file text itself is not changed.
    dos = CurrentDir();
    if (dos.size() != 3)
      dos.Append('\\');
    dos.Append(file);
  }
  if (!host_reader) {
    *path = dos;
    return true;
  }
  std::string host;
  if (!HostPathOfDosPath(dos, &host))
    return false;
  *path = Text(host);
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

std::string PathTooLongLine(std::string_view subject) {
  if (subject.size() <= kMaxSubjectChars)
    return std::string();
  return "*** ERROR:  Path too long for a subject (71 characters at most): " +
         std::string(subject);
}

std::string PathNotPlainLine(const Text& path) {
  if (SubjectIsPlain(path))
    return std::string();
  return "*** ERROR:  Blank or control character in the path of the file to send: " +
         std::string(ShownEscaped(path.view()).view());
}
