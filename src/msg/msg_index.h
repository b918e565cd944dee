// The stored messages of the NetMail directory as the duplicate check sees
// them, read once per run.
//
// A duplicate is a stored message whose Subject (up to its first NUL), DestNet
// and DestNode equal those of the message about to be written, and whose
// destination zone and point (msg_place.h) are those of the new message too. The check
// behaves as a scan of dir\*.MSG in directory order that opens each file, reads its
// header and stops at the first match: a file that cannot be opened is passed
// over, and a file whose header cannot be read (fewer than 190 bytes) ends the
// run with that error when the scan reaches it, that is when no match sorts in
// front of it. Instead of scanning at every check, the index reads every
// header once, at the first check, and keeps for each key the names that hold
// it, together with the first unreadable name; a check then costs one lookup
// and one name comparison. The zone and point of a stored message are read
// from its text only when the rest of its key matches. Whether a file can be opened for
// reading and writing (it is no read-only file) is asked only of a name found as a
// duplicate, as the scan would have found it passed over.
//
// Calling sequence: FindDuplicateMsg before each message and AddStoredMsg
// for each message written. The index relies on no other program writing
// message files in dir during the run. ForgetMsgIndex drops everything, for a
// fresh run in the same process.
#ifndef DOVRAKE_MSG_MSG_INDEX_H_
#define DOVRAKE_MSG_MSG_INDEX_H_

#include "msg/msg_header.h"
#include "msg/msg_place.h"
#include "platform/dir_search.h"
#include "text/text.h"

// True when a stored message of dir is a duplicate of h going to place; a
// stored message without INTL is in own_zone. Ends the run with the read
// error of a stored message that the scan would reach first.
bool FindDuplicateMsg(const DirText& dir, const MsgHeader& h, const MsgPlace& place,
                      uint16_t own_zone);

// Enters a message just written in dir under its upper-cased name (12.MSG).
void AddStoredMsg(const DirText& dir, const Text& name, const MsgHeader& h,
                  const MsgPlace& place);

void ForgetMsgIndex();

#endif  // DOVRAKE_MSG_MSG_INDEX_H_
