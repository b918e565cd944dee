// The one operation that creates stored messages, and the numbering.
//
// Calling sequence: the driver fills one MsgWriter per run with
// MsgWriterOpen; each command describes every message it wants in an
// OutgoingMsg and hands both to WriteAttachMsg; before anything that relies
// on the messages lasting (erasing the flow file they were made from),
// SyncWrittenMsgs. MsgWriterClose is for a writer that does not end with the
// run (tests, benchmarks); a run ends by exit and leaves it open.
#ifndef DOVRAKE_MSG_MSG_WRITER_H_
#define DOVRAKE_MSG_MSG_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "address/node_address.h"
#include "msg/msg_header.h"
#include "msg/msg_index.h"
#include "msg/msg_lines.h"
#include "msg/outgoing_msg.h"
#include "platform/dos/clock.h"
#include "platform/files/block_file.h"
#include "platform/files/new_file_dir.h"
#include "text/text.h"

// How the writer names its messages, chosen when it is opened. kImmediate:
// each message is flushed and named before WriteAttachMsg returns (a batch
// of one). kGroup, for a command that calls SyncWrittenMsgs before it relies
// on its messages: they wait unnamed, and are flushed and named together.
enum class CommitMode { kImmediate, kGroup };

// A message written whose name waits for its batch: its unnamed (or hidden
// named) file, open, the number and name it is to get, and the console lines
// that come before it and after its "Creating" line.
struct PendingMsg {
  BlockFile File;
  std::string HostTemp;  // the hidden file's host path; empty: unnamed
  int16_t Number = 0;
  Text Name;  // of Number
  char FlavourLetter = '\0';
  bool Announced = false;  // its "Creating" line is out already (WITH CON)
  MsgHeader Header;
  HeldLines LinesBefore, LinesAfter;
  PendingMsg() {}  // NOLINT: made in place, then filled; nothing is cleared first
};

// The run's side of the writer: where messages go, whose they are, the
// number to try next, and what the writer holds between messages.
struct MsgWriter {
  DirText NetMailDir;
  NodeAddress OwnAddress;  // the origin of every message, its zone the own zone
  MsgOptions Options;
  CommitMode Mode = CommitMode::kImmediate;
  // Names on disk in lower case (12.msg), as a reader on this host lists
  // them: Options.HostReader, unless DOVRAKE_NAME_CASE=upper.
  bool LowerNames = false;
  int16_t NextNumber = 1;  // -32768: no number is left
  NewFileDir NetMail;      // held open from MsgWriterOpen on
  MsgIndex StoredMsgs;     // read at the first duplicate check
  Text LastDateText;       // the date text of LastTime and LastDate
  DosTime LastTime = {};
  DosDate LastDate = {};
  // The most messages that wait at a time; lowered when the host has no
  // descriptor left for more.
  std::size_t BatchLimit = 1;
  std::vector<PendingMsg> Pending;
  HeldLines LinesAfterPending;  // duplicate lines after the last one waiting
  // For the run's summary: the messages announced, and the duplicates found.
  int32_t MsgsMade = 0;
  int32_t Duplicates = 0;
};

// Makes *w a fresh writer into netmail_dir, held open from now on, numbered
// from one more than the highest number among its ordinary *.MSG files
// (stored_msgs.h; 2 rather than 1 when options.KeepMsg1 or
// options.HostReader), committing in mode.
void MsgWriterOpen(const DirText& netmail_dir, const NodeAddress& own,
                   const MsgOptions& options, CommitMode mode, MsgWriter* w);
void MsgWriterClose(MsgWriter* w);

// Writes one message, step by step:
//
//  1. Fills a header from msg: the names and the subject cut to their fields,
//     the date and time, origin from w->OwnAddress, destination from
//     msg.Dest (a point's boss node), and the attribute base plus Private,
//     KillSent and Local.
//  2. When a stored message not yet sent (Sent bit clear) has the same
//     Subject (up to its first NUL), DestNet and DestNode, and goes to the
//     same zone and point (its INTL and TOPT kludges; without INTL it is in
//     the own zone), the four duplicate lines are due, and nothing else: no
//     file, no number used.
//  3. Takes w->NextNumber, or the first free number after it when the name
//     is taken. When none is left at or below 32767, the messages waiting
//     are named, and the run stops with its lines and exit code 0.
//  4. Writes the header, the kludge lines (kludges.h: INTL, FMPT, TOPT, MSGID
//     as the zones, points and w->Options ask, and FLAGS), the WITH text and
//     the tear line into a temporary file that no search sees, which waits
//     for its batch; the duplicate check sees the message from now on.
//  5. When the batch is full (one message in kImmediate mode, otherwise
//     kGroupCommitBatch, or as many as the host has descriptors for), the
//     bytes of all its messages are flushed together, and only then each
//     gets its name N.MSG without replacing any file; one whose name was
//     taken meanwhile gets the next free number after every number given
//     out so far. Then the batch's console lines are printed, in order, in
//     one write: each "Creating" line names the file that exists, with the
//     duplicate lines and the WITH text's lines where they fell. A WITH text
//     read from the console (CON) is the exception: the lines up to its
//     prompt are printed before it is read.
//
// A run that ends before a batch is named leaves none of its messages and
// prints none of its lines: their flow file is still there.
//
// A stored message too short for a header that the duplicate scan reaches,
// and every failure to write the new message or read its WITH text, end the
// run with the run-time error report; the temporary file is removed first,
// so no part of the message is left behind. Returns in every other case.
void WriteAttachMsg(const OutgoingMsg& msg, MsgWriter* w);

// The most messages that wait for their names at a time: each holds an open
// file, and a batch of about a hundred costs about a tenth per message of
// flushing one after the other.
constexpr std::size_t kGroupCommitBatch = 128;

// Names the messages that wait and prints their lines, as a full batch is:
// for a command that prints a line of its own while messages wait, so that
// the lines stay in order.
void CommitWaitingMsgs(MsgWriter* w);

// Names the messages that wait (CommitWaitingMsgs) and flushes the NetMail
// directory's entries to disk, so that the messages written so far outlast a
// crash: a DOS error number, 0 for success. A failure to name a waiting
// message ends the run with the run-time error report.
int SyncWrittenMsgs(MsgWriter* w);

#endif  // DOVRAKE_MSG_MSG_WRITER_H_
