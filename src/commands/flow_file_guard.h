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
//     link; one that is gone or no regular file is passed over, and so is
//     one that cannot be opened or could not be erased afterwards (a
//     read-only file, a directory the run may not change), before anything
//     is made of it.
//  2. Every line is read to the physical end of the file (flow_reader.h)
//     and taken apart by its mark (flow_subject.h): a line already sent or a
//     comment is skipped; its path takes the form the messages' reader
//     opens (writer->Options.HostReader). A line whose subject fits the
//     message's subject field, with no blank or control byte in it
//     (subject_limit.h), becomes one message through WriteAttachMsg (msg
//     with the line's subject and flag kludge); a longer one (one cut on
//     reading included), one with such a byte, and one that names a file
//     on no drive, is kept whole, with a warning line that says why and
//     names the flow file and the start of the line (for the line kept for
//     its control bytes, those shown as "\x1b"). When the file read so far
//     lists nothing to send (zero bytes, or only skipped lines), poll is
//     written, once.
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
//     again once that file is ready, immediately before it takes the name.
//     Lines that a tosser writes into the file read after the last look
//     (before the rename or the erase) are converted from it, and those to
//     keep are appended to the flow file under the name (made anew when
//     there is none).
//
// A flow file whose reading fails on the way, or that cannot be erased or
// replaced after all, stays as it is; the messages made of it so far stay
// too and are flushed, and converting it again makes none of them twice
// while they are unsent (the duplicate check). What the host said is the
// last host failure noted (failure_record.h). Nothing here ends the run but
// a failure to flush the messages or to look at the name again.
#ifndef DOVRAKE_COMMANDS_FLOW_FILE_GUARD_H_
#define DOVRAKE_COMMANDS_FLOW_FILE_GUARD_H_

#include "msg/msg_writer.h"
#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"

enum FlowOutcome {
  kFlowErased,       // converted and erased (or taken away by another program)
  kFlowKept,         // converted; it holds only the lines that cannot be
  kFlowGone,         // no file under the name any more
  kFlowNotRegular,   // a link, a device or a FIFO: passed over, untouched
  kFlowUnreadable,   // cannot be opened, or a read failed: passed over
  kFlowNotErasable,  // could not be erased: passed over, nothing made of it
  kFlowEraseFailed,  // its messages made, but it could not be erased or
                     // rewritten to its kept lines after all: it stays
};

FlowOutcome ConvertFlowFile(NewFileDir* dir, const SharedName& flow, OutgoingMsg* msg,
                            const OutgoingMsg& poll, MsgWriter* writer);

#endif  // DOVRAKE_COMMANDS_FLOW_FILE_GUARD_H_
