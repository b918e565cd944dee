// The one operation that creates stored messages, and the numbering.
#ifndef DOVRAKE_MSG_MSG_WRITER_H_
#define DOVRAKE_MSG_MSG_WRITER_H_

#include <cstdint>

#include "text/text.h"

// One more than the highest message number among the ordinary *.MSG files of
// dir, or 1 when there is none. The number is the part of the name before its
// first "." as StrToInt reads it, so 007.MSG counts 7, $1F.MSG 31, and a name
// that is no number counts 0. After 32767 comes -32768, which the writer
// takes as no number left.
int16_t NextMsgNumber(const DirText& dir);

// Writes one message, step by step:
//
//  1. Completes g_msg_header: Subject and ToUserName from the arguments (cut
//     to 71 and 35 bytes and a NUL), the date and time, origin from
//     g_config.OwnAddress, destination from g_run.DestAddress, FromUserName
//     "ARCmail" unless g_run.FromSysop (then the caller has stored the sysop's
//     name), and the attribute base plus Private, KillSent and Local.
//  2. When a stored message has the same Subject (up to its first NUL),
//     DestNet and DestNode, and goes to the same zone and point (its INTL and
//     TOPT kludges), prints the four duplicate lines and returns: no file, no
//     number used.
//  3. Takes g_run.NextMsgNumber, or the first free number after it when the
//     name is taken. When none is left at or below 32767, prints the stop
//     lines and ends the run with exit code 0.
//  4. Prints the "Creating" line and writes the header, the kludge lines
//     (kludges.h: INTL, FMPT, TOPT, MSGID as the zones, points and options
//     ask, and g_run.FlagsKludge), the WITH text (g_run.WithText; CON is the console)
//     and, for the sysop, the tear line into a hidden temporary file.
//  5. Names the complete file N.MSG without replacing any file; should the
//     name have been taken meanwhile, the next free number is used and a new
//     "Creating" line names it. Sets g_run.NextMsgNumber to N + 1.
//
// A stored message too short for a header that the duplicate scan reaches,
// and every failure to write the new message or read its WITH text, end the
// run with the run-time error report; the temporary file is removed first,
// so no part of the message is left behind. Returns in every other case.
void WriteAttachMsg(uint16_t attribute_base, const Text& subject, const Text& to_name);

// Flushes the NetMail directory's entries to disk, so that the messages
// written so far outlast a crash: a DOS error number, 0 for success.
int SyncWrittenMsgs();

#endif  // DOVRAKE_MSG_MSG_WRITER_H_
