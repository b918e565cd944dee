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
// once, at the first check; the zone and point of a stored message are read
// from its text only when the rest of its key matches.
//
// Calling sequence: one MsgIndex per run (the message writer holds it);
// for each message DupKeyOf its header, FindDuplicateMsg before it is
// written and AddStoredMsg once it is. The index relies on no other program
// writing message files in dir during the run; a fresh MsgIndex starts over
// as a fresh run would.
#ifndef DOVRAKE_MSG_MSG_INDEX_H_
#define DOVRAKE_MSG_MSG_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "msg/msg_header.h"
#include "msg/msg_place.h"
#include "platform/dos/host_failure.h"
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

// A name that holds a key; checked once it is known to open as a message.
// Its destination zone and point are read from its kludges only when the rest
// of its key matches a new message, and kept from then on.
struct DupHolder {
  DirText name;
  bool checked = false;
  bool place_known = false;
  MsgPlace place;
};

// A holder under its key, chained to the holder entered before it under the
// same key. One that cannot be opened is dropped: passed over for good.
struct DupEntry {
  DupKey key;
  uint32_t before = 0;  // that holder's entry plus one; 0: none
  bool dropped = false;
  DupHolder holder;
};

struct MsgIndex {
  bool built = false;
  DirText dir;
  // Every holder in the order entered, and a table of open addressing (its
  // size a power of two, at most half of it used) of the last entry entered
  // under each key, plus one; 0 marks a free slot.
  std::vector<DupEntry> entries;
  std::vector<uint32_t> slots;
  std::size_t keys = 0;  // slots in use
  // The first file in directory order whose header cannot be read.
  bool has_unreadable = false;
  DirText unreadable_name;
  int unreadable_error = 0;
  HostFailure unreadable_failure;  // what the host said of it, for the report
};

// True when a stored message of dir is a duplicate of a header of key going
// to place; a stored message without INTL is in own_zone. Ends the run with
// the read error of a stored message that the scan would reach first.
bool FindDuplicateMsg(MsgIndex* index, const DirText& dir, const DupKey& key,
                      const MsgPlace& place, uint16_t own_zone);

// Enters a message of key just written in dir, going to place, under its
// upper-cased name (12.MSG).
void AddStoredMsg(MsgIndex* index, const DirText& dir, const Text& name,
                  const DupKey& key, const MsgPlace& place);

#endif  // DOVRAKE_MSG_MSG_INDEX_H_
