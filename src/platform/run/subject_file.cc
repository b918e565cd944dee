// The two spellings of an attached file; see subject_file.h.
#include "platform/run/subject_file.h"

#include <string>

#include "platform/dos/drive_table.h"
#include "platform/dos/host_file.h"
#include "platform/dos/name_listing.h"
#include "platform/run/current_dir.h"

namespace {

bool HasDotDot(std::string_view path) {
  for (std::size_t i = 0; (i = path.find("/..", i)) != std::string_view::npos; ++i) {
    if (i + 3 == path.size() || path[i + 3] == '/')
      return true;
  }
  return false;
}

}  // namespace

Text SubjectDosForm(std::string_view subject) {
  if (subject.empty() || subject[0] != '/')
    return Text(subject);
  if (HasDotDot(subject)) {
    // ".." after a link goes where the link leads, which the text cannot
    // tell: only the file the kernel opens has a DOS path to stand for it.
    Text dos;
    if (DosPathOfHostFile(Text(subject), &dos) == HostFile::kDosPath)
      return dos;
    return Text(subject);
  }
  return SubjectDosFormByText(subject);
}

Text SubjectDosFormByText(std::string_view subject) {
  if (subject.empty() || subject[0] != '/')
    return Text(subject);
  std::string dos;
  if (!HostToDos(NormalizeHost(std::string(subject)), &dos))
    return Text(subject);
  return Text(UpperName(dos));
}

bool SameAttachedFile(std::string_view a, std::string_view b) {
  return UpperName(SubjectDosForm(a).view()) == UpperName(SubjectDosForm(b).view());
}

bool AttachedFileExists(const Text& subject) {
  if (subject.empty())
    return false;
  if (subject.At(1) == '/' && HostRegularFileExists(subject))
    return true;
  return FileExists(subject);
}
