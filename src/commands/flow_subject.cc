// The subject a flow line is sent under.
#include "commands/flow_subject.h"

#include <string>

#include "commands/flow_line.h"
#include "commands/subject_limit.h"
#include "platform/dos/host_file.h"

namespace {

// For a reader on this host.
FlowSubject HostSubject(Text* subject) {
  // Empty, or a host path already: as written.
  if (subject->empty())
    return FlowSubject::kSend;
  if (subject->At(1) == '/')
    return FlowSubject::kSendHost;
  std::string host;
  if (!HostPathOfDosPath(*subject, &host))
    return FlowSubject::kNoDrive;
  *subject = Text(host);  // a path longer than a text is kept as too long
  return FlowSubject::kSendHost;
}

}  // namespace

FlowSubject FlowLineSubject(const Text& line, bool host_reader, Text* flags,
                            Text* subject) {
  if (!SplitFlowLine(line, flags, subject))
    return FlowSubject::kSkipped;
  if (host_reader)
    return HostSubject(subject);
  Text dos;
  switch (DosPathOfHostFile(*subject, &dos)) {
    case HostFile::kDosPath:
      *subject = dos;
      return FlowSubject::kSendHost;
    case HostFile::kOnNoDrive:
      return FlowSubject::kNoDrive;
    case HostFile::kNotHostFile:
      break;
  }
  return FlowSubject::kSend;
}

FlowSubject FlowLineFate(const Text& line, bool cut, bool host_reader, Text* flags,
                         Text* subject) {
  const FlowSubject what = FlowLineSubject(line, host_reader, flags, subject);
  if (what != FlowSubject::kSend && what != FlowSubject::kSendHost)
    return what;
  if (cut || !SubjectFits(*subject))
    return FlowSubject::kTooLong;
  if (what == FlowSubject::kSendHost && !SubjectIsPlain(*subject))
    return FlowSubject::kNotPlain;
  return what;
}
