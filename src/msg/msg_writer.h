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
#include <vector>

#include "address/node_address.h"
#include "msg/msg_header.h"
#include "msg/msg_index.h"
#include "msg/outgoing_msg.h"
#include "platform/dos/clock.h"
#include "platform/files/block_file.h"
#include "platform/files/new_file_dir.h"
#include "text/text.h"

// A message written and announced whose name waits for its batch (group
// commit): its unnamed file, open, and the number and name it is to get.
struct PendingMsg {
  BlockFile File;
  int16_t Number = 0;
  Text Name;  // of Number
  char FlavourLetter = '\0';
  MsgHeader Header;
  PendingMsg() {}  // NOLINT: made in place, then filled; nothing is cleared first
};

// The run's side of the writer: where messages go, whose they are, the
// number to try next, and what the writer holds between messages.
struct MsgWriter {
  DirText NetMailDir;
  NodeAddress OwnAddress;  // the origin of every message, its zone the own zone
  MsgOptions Options;
  // Names on disk in lower case (12.msg), as a reader on this host lists
  // them: Options.HostReader, unless DOVRAKE_NAME_CASE=upper.
  bool LowerNames = false;
  int16_t NextNumber = 1;  // -32768: no number is left
  NewFileDir NetMail;      // held open from the first message on
  MsgIndex StoredMsgs;     // read at the first duplicate check
  Text LastDateText;       // the date text of LastTime and LastDate
  DosTime LastTime = {};
  DosDate LastDate = {};
  // Set by a command that calls SyncWrittenMsgs before it relies on its
  // messages: they are then named in batches (see WriteAttachMsg).
  bool GroupCommit = false;
  std::vector<PendingMsg> Pending;
  // For the run's summary: the messages announced, and the duplicates found.
  int32_t MsgsMade = 0;
  int32_t Duplicates = 0;
};

// One more than the highest message number among the ordinary *.MSG files of
// dir, or 1 when there is none. The number is the part of the name before its
// first "." as StrToInt reads it, so 007.MSG counts 7, $1F.MSG 31, and a name
// that is no number counts 0. After 32767 comes -32768, which the writer
// takes as no number left.
int16_t NextMsgNumber(const DirText& dir);

// Makes *w a fresh writer into netmail_dir, numbered from NextMsgNumber (2
// rather than 1 when options.KeepMsg1 or options.HostReader).
void MsgWriterOpen(const DirText& netmail_dir, const NodeAddress& own,
                   const MsgOptions& options, MsgWriter* w);
void MsgWriterClose(MsgWriter* w);

// Writes one message, step by step:
//
//  1. Fills a header from msg: the names and the subject cut to their fields,
//     the date and time, origin from w->OwnAddress, destination from
//     msg.Dest (a point's boss node), and the attribute base plus Private,
//     KillSent and Local.
//  2. When a stored message not yet sent (Sent bit clear) has the same
//     Subject (up to its first NUL),
//     DestNet and DestNode, and goes to the same zone and point (its INTL and
//     TOPT kludges; without INTL it is in the own zone), prints the four
//     duplicate lines and returns: no file, no number used.
//  3. Takes w->NextNumber, or the first free number after it when the name
//     is taken. When none is left at or below 32767, prints the stop lines
//     and ends the run with exit code 0.
//  4. Prints the "Creating" line and writes the header, the kludge lines
//     (kludges.h: INTL, FMPT, TOPT, MSGID as the zones, points and
//     w->Options ask, and FLAGS), the WITH text and the tear line into a
//     hidden temporary file.
//  5. Names the complete file N.MSG without replacing any file; should the
//     name have been taken meanwhile, the next free number is used and a new
//     "Creating" line names it. Sets w->NextNumber to N + 1.
//
// With w->GroupCommit, step 5 waits: the message is entered for the
// duplicate check and keeps its number, and its file waits unnamed until
// SyncWrittenMsgs or until kGroupCommitBatch messages wait. Then the bytes of
// all of them are flushed together, and only then each gets its name (one
// whose name was taken meanwhile gets the next free number after every
// number given out so far, and its new "Creating" line). A run that ends
// before leaves none of them: their flow file is still there.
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

// Names the messages that wait (group commit) and flushes the NetMail
// directory's entries to disk, so that the messages written so far outlast a
// crash: a DOS error number, 0 for success. A failure to name a waiting
// message ends the run with the run-time error report.
int SyncWrittenMsgs(MsgWriter* w);

#endif  // DOVRAKE_MSG_MSG_WRITER_H_
