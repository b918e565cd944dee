// The stored messages of the NetMail directory as the duplicate check sees
// them, read once per run.
//
// A duplicate is a stored message whose Subject (up to its first NUL), DestNet
// and DestNode equal those of the message about to be written, and whose
// destination zone and point (msg_place.h) are those of the new message too,
// and whose Sent bit is clear: a message already sent wants nothing more.
// The check behaves as a scan of dir\*.MSG in directory order that opens each
// file, reads its header and stops at the first match: a file that cannot be
// opened is passed over, and a file whose header cannot be read (fewer than
// 190 bytes) ends the run with that error when the scan reaches it, that is
// when no match sorts in front of it. The index reads every stored header
// once, at the first check, from the names that dir held at its open
// (stored_msgs.h); the zone and point of a stored message are read
// from its text only when the rest of its key matches.
//
// Calling sequence: one MsgIndex per run (the message writer holds it);
// for each message DupKeyOf its header, FindDuplicateMsg before it is
// written and AddStoredMsg once it is. The index relies on no other program
// writing message files in dir during the run; a fresh MsgIndex starts over
// as a fresh run would.
#ifndef DOVRAKE_MSG_MSG_INDEX_H_
#define DOVRAKE_MSG_MSG_INDEX_H_

#include <cstdint>
#include <memory>

#include "msg/msg_header.h"
#include "msg/msg_place.h"
#include "platform/files/new_file_dir.h"
#include "text/text.h"

// What decides a duplicate: Subject up to its first NUL (the rest 0), then
// DestNet and DestNode low byte first; and the hash of those bytes.
struct DupKey {
  unsigned char bytes[72 + 2 + 2];
  uint32_t hash;
  bool operator==(const DupKey& o) const;
};

// The key of a header, made once for each message and handed to both calls
// below.
DupKey DupKeyOf(const MsgHeader& h);

// The table of stored names under their keys, kept by msg_index.cc.
struct MsgIndexTable;
struct MsgIndexTableFree {
  void operator()(MsgIndexTable* table) const;
};
struct MsgIndex {
  std::unique_ptr<MsgIndexTable, MsgIndexTableFree> table;  // null: not read yet
};

enum class DupCheck {
  kNone,          // no duplicate
  kFound,         // a stored message is a duplicate
  kNoDescriptor,  // a stored message could not be opened for want of a descriptor
};

// Whether a stored message of dir is a duplicate of a header of key going to
// place; a stored message without INTL is in own_zone. Ends the run with
// the read error of a stored message that the scan would reach first.
// kNoDescriptor leaves the index as it was, to be asked again once the
// caller has closed files of its own.
DupCheck FindDuplicateMsg(MsgIndex* index, NewFileDir* dir, const DupKey& key,
                          const MsgPlace& place, uint16_t own_zone);

// Enters a message of key just written in dir, going to place, under its
// upper-cased name (12.MSG).
void AddStoredMsg(MsgIndex* index, const DirText& dir, const Text& name,
                  const DupKey& key, const MsgPlace& place);

#endif  // DOVRAKE_MSG_MSG_INDEX_H_
