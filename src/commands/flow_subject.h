// What a flow line sends, as the conversion writes it and CLEANUP compares
// it: the line taken apart by its mark (flow_line.h), and its path in the
// form that the reader of the messages opens (platform/host_file.h).
//
// For a DOS mailer (host_reader false), a host path
// ("/srv/fido/out/0118f005.su0") that names an existing host file becomes
// the DOS path of the file the kernel opens; any other path stays as
// written. For a reader on this host (host_reader true), a host path stays
// as written, on a drive or not, and a DOS path becomes the host path of
// its file, spelled as on disk.
//
//   kSkipped  a "~" or "!" line: nothing to send
//   kSend     *flags and *subject are what the message carries
//   kSendHost the same, and the subject was made from a host path (a line
//             that names its file by host path, or any line for a reader on
//             this host): it holds the host's own spelling of the name
//   kNoDrive  the line names a file on no drive (or, for a reader on this
//             host, a DOS path on a drive that does not exist): no path
//             the reader opens names it, and the line stays in its flow file
//
// FlowLineFate adds what the conversion keeps in the flow file besides
// (subject_limit.h): a line cut on reading (cut) or whose subject is too
// long for the Subject field (kTooLong), and one whose subject, made from a
// host path, holds a blank or a control byte (kNotPlain).
#ifndef DOVRAKE_COMMANDS_FLOW_SUBJECT_H_
#define DOVRAKE_COMMANDS_FLOW_SUBJECT_H_

#include "text/text.h"

enum class FlowSubject { kSkipped, kSend, kSendHost, kNoDrive, kTooLong, kNotPlain };

FlowSubject FlowLineSubject(const Text& line, bool host_reader, Text* flags,
                            Text* subject);
FlowSubject FlowLineFate(const Text& line, bool cut, bool host_reader, Text* flags,
                         Text* subject);

#endif  // DOVRAKE_COMMANDS_FLOW_SUBJECT_H_
