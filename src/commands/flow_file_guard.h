// One flow file converted while other programs may change it: a tosser may
// append lines to it or replace it until the very moment it is erased.
//
// Calling sequence: with the node's busy flag held, ConvertFlowFile(dir,
// flow, msg, poll, writer) once, dir the outbound directory held open,
// flow the entry a search found there, msg describing the node's messages
// but for the subject and the flag kludge of each line, poll the node's poll
// message; it returns what became of the file. Every look at the file goes
// through dir (shared_dir.h), so the file read is the one checked and
// erased, in that directory wherever it has gone.
//
// Steps:
//
//  1. The flow file is opened, a regular file only and never through a
//     link; one that is gone or no regular file is passed over.
//  2. Every line is read to the physical end of the file (flow_reader.h)
//     and taken apart by its mark (flow_subject.h): a line already sent or a
//     comment is skipped; a host path becomes the DOS path of its file. A
//     line whose subject fits the message's subject field becomes one
//     message through WriteAttachMsg (msg with the line's subject and flag
//     kludge); a longer one, and one that names a host file on no drive, is
//     kept, with a warning line that says why and names the flow file and
//     the start of the line. When the file read so far lists nothing to
//     send (zero bytes, or only skipped lines), poll is written, once.
//  3. The messages made are flushed to disk.
//  4. The name must still hold the very file that was read, with no byte
//     more than was read. If lines were appended, they are read and
//     converted (back to step 2); if the file was replaced or rewritten,
//     the new one is converted from its start, and the duplicate check
//     keeps each line to one message. Then step 4 again.
//  5. A flow file without kept lines is erased. One with kept lines is
//     replaced in one step by a file that holds only those lines, byte for
//     byte, with the flow file's owner (where the run may give it), group
//     and permissions, and a line on standard error where those cannot be
//     given (it is left as it is when they are all it holds). Step 4 is made
//     again once that file is ready, immediately before it takes the name;
//     lines that a tosser writes after that look, into the file read, are
//     converted from it, and those to keep are appended to the flow file.
//
// A flow file that cannot be read, erased or replaced ends the run with the
// run-time error report; the messages made so far stay, and so does the
// flow file.
#ifndef DOVRAKE_COMMANDS_FLOW_FILE_GUARD_H_
#define DOVRAKE_COMMANDS_FLOW_FILE_GUARD_H_

#include "msg/msg_writer.h"
#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"

enum FlowOutcome {
  kFlowErased,      // converted and erased (or taken away by another program)
  kFlowKept,        // converted; it holds only the lines that cannot be
  kFlowGone,        // no file under the name any more
  kFlowNotRegular,  // a link, a device or a FIFO: passed over, untouched
};

FlowOutcome ConvertFlowFile(NewFileDir* dir, const SharedName& flow, OutgoingMsg* msg,
                            const OutgoingMsg& poll, MsgWriter* writer);

#endif  // DOVRAKE_COMMANDS_FLOW_FILE_GUARD_H_
