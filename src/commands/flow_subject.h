// What a flow line sends, as the conversion writes it and CLEANUP compares
// it: the line taken apart by its mark (flow_line.h), and a host path
// ("/srv/fido/out/0118f005.su0") that names an existing host file turned
// into the DOS path of that file (platform/host_file.h).
//
//   kSkipped  a "~" or "!" line: nothing to send
//   kSend     *flags and *subject are what the message carries
//   kNoDrive  the line names a host file on no drive: no DOS path can name
//             it, and the line stays in its flow file
#ifndef DOVRAKE_COMMANDS_FLOW_SUBJECT_H_
#define DOVRAKE_COMMANDS_FLOW_SUBJECT_H_

#include "text/text.h"

enum class FlowSubject { kSkipped, kSend, kNoDrive };

FlowSubject FlowLineSubject(const Text& line, Text* flags, Text* subject);

#endif  // DOVRAKE_COMMANDS_FLOW_SUBJECT_H_
