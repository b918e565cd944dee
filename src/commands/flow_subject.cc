// The subject a flow line is sent under.
#include "commands/flow_subject.h"

#include "commands/flow_line.h"
#include "platform/dos/host_file.h"

FlowSubject FlowLineSubject(const Text& line, Text* flags, Text* subject) {
  if (!SplitFlowLine(line, flags, subject))
    return FlowSubject::kSkipped;
  Text dos;
  switch (DosPathOfHostFile(*subject, &dos)) {
    case HostFile::kDosPath:
      *subject = dos;
      return FlowSubject::kSend;
    case HostFile::kOnNoDrive:
      return FlowSubject::kNoDrive;
    case HostFile::kNotHostFile:
      break;
  }
  return FlowSubject::kSend;
}
