// The duplicate index of the NetMail directory; see msg_index.h.
//
// Instead of scanning at every check, the index reads every header once, at
// the first check, and keeps for each key the names that hold it, together
// with the first unreadable name; a check then costs one lookup and one name
// comparison, however many messages are stored. Whether a file can be opened
// for reading and writing (it is no read-only file) is asked only of a name
// found as a duplicate, as the scan would have found it passed over.
//
// Every message written is entered too, so the holders live in one growing
// array and the keys in a table of open addressing over it: entering one
// allocates nothing but, now and then, a doubled array.
#include "msg/msg_index.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "msg/stored_msgs.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_failure.h"
#include "platform/files/block_file.h"
#include "platform/run/run_error.h"
#include "platform/run/subject_file.h"

bool DupKey::operator==(const DupKey& o) const {
  return hash == o.hash && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
}

// The subject counts up to its first NUL, as CLEANUP reads it: bytes that
// another program left behind the NUL make no difference. A host path on a
// drive counts as the DOS path of its file (subject_file.h), so a message
// for a DOS mailer and one for a reader on this host that attach one file
// to one node are duplicates of each other.
DupKey DupKeyOf(const MsgHeader& h) {
  DupKey k;
  std::memset(k.bytes, 0, sizeof k.bytes);
  const void* nul = std::memchr(h.Subject, '\0', sizeof h.Subject);
  std::size_t subject_len =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - h.Subject)
          : sizeof h.Subject;
  if (subject_len > 0 && h.Subject[0] == '/') {
    const Text dos = SubjectDosForm(std::string_view(h.Subject, subject_len));
    subject_len = dos.size() < 72 ? dos.size() : 72;
    std::memcpy(k.bytes, dos.ch, subject_len);
  } else {
    std::memcpy(k.bytes, h.Subject, subject_len);
  }
  uint16_t net = static_cast<uint16_t>(h.DestNet);
  uint16_t node = static_cast<uint16_t>(h.DestNode);
  k.bytes[72] = static_cast<unsigned char>(net & 0xFF);
  k.bytes[73] = static_cast<unsigned char>(net >> 8);
  k.bytes[74] = static_cast<unsigned char>(node & 0xFF);
  k.bytes[75] = static_cast<unsigned char>(node >> 8);
  // Eight bytes at a time, each word mixed in by a multiply; the words after
  // the subject's end are 0 in every key of its length, so they are passed by.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < subject_len; i += 8) {
    uint64_t w;
    std::memcpy(&w, k.bytes + i, 8);
    x = (x ^ w) * 0xFF51AFD7ED558CCDull;
    x ^= x >> 29;
  }
  uint32_t net_node;
  static_assert(sizeof k.bytes == 72 + sizeof net_node && 72 % 8 == 0);
  std::memcpy(&net_node, k.bytes + 72, sizeof net_node);
  x = (x ^ net_node) * 0xC4CEB9FE1A85EC53ull;
  k.hash = static_cast<uint32_t>(x ^ (x >> 32));
  return k;
}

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

struct MsgIndexTable {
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

void MsgIndexTableFree::operator()(MsgIndexTable* table) const {
  delete table;
}

namespace {

constexpr std::size_t kFirstSlots = 1024;

// The slot of key: the one that holds its last entry, or the free one where
// it goes. The table is never full.
std::size_t SlotOf(const MsgIndexTable& x, const DupKey& key) {
  const std::size_t mask = x.slots.size() - 1;
  for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
    const uint32_t s = x.slots[i];
    if (s == 0 || x.entries[s - 1].key == key)
      return i;
  }
}

// Twice the slots, each key in its new place.
void Grow(MsgIndexTable* x) {
  std::vector<uint32_t> old(x->slots.empty() ? kFirstSlots : 2 * x->slots.size(), 0);
  old.swap(x->slots);
  const std::size_t mask = x->slots.size() - 1;
  for (uint32_t s : old) {
    if (s == 0)
      continue;
    std::size_t i = x->entries[s - 1].key.hash & mask;
    while (x->slots[i] != 0)
      i = (i + 1) & mask;
    x->slots[i] = s;
  }
}

// Enters holder under key. Whether a name's file can be opened for reading
// and writing (not read-only) is only asked when it is found as a duplicate,
// so reading N headers costs no look at N files.
void Enter(MsgIndexTable* x, const DupKey& key, const DupHolder& holder) {
  if (2 * (x->keys + 1) > x->slots.size())
    Grow(x);
  const std::size_t slot = SlotOf(*x, key);
  if (x->slots[slot] == 0)
    ++x->keys;
  x->entries.push_back(DupEntry{key, x->slots[slot], false, holder});
  x->slots[slot] = static_cast<uint32_t>(x->entries.size());
}

// Opens a holder not looked at yet, as the scan would: kDosOk, or the error
// that kept it from being opened, which passes it over (but for want of a
// descriptor, which says nothing of the file). Reads its place when it is
// not known.
int CheckHolder(const MsgIndexTable& index, DupHolder* holder, uint16_t own_zone) {
  Text path = index.dir;
  path.Append('\\');
  path.Append(holder->name);
  BlockFile f;
  const int rc = BlockOpen(path, &f);
  if (rc != kDosOk)
    return rc;
  holder->checked = true;
  if (!holder->place_known) {
    unsigned char bytes[kMsgHeaderSize + 512];
    std::size_t got = 0;
    BlockRead(&f, bytes, sizeof bytes, &got);
    const std::size_t text = got > kMsgHeaderSize ? got - kMsgHeaderSize : 0;
    holder->place = StoredMsgPlace(bytes + kMsgHeaderSize, text, own_zone);
    holder->place_known = true;
  }
  BlockClose(&f);
  return kDosOk;
}

// The first name in directory order holding key, for place, that can be
// opened as a stored message, or null. Names that cannot be opened are
// dropped from the index for good; *no_descriptor is set, and null given,
// when one could not be opened for want of a descriptor.
const DupHolder* FirstMatching(MsgIndexTable* index, const DupKey& key,
                               const MsgPlace& place, uint16_t own_zone,
                               bool* no_descriptor) {
  MsgIndexTable& x = *index;
  *no_descriptor = false;
  if (x.slots.empty())
    return nullptr;
  // The holders of one key are few: a subject sent to one net and node in
  // several zones or to several of its points, or stored twice.
  std::vector<DupEntry*> holders;
  const std::size_t slot = SlotOf(x, key);
  for (uint32_t e = x.slots[slot]; e != 0; e = x.entries[e - 1].before) {
    if (!x.entries[e - 1].dropped)
      holders.push_back(&x.entries[e - 1]);
  }
  std::sort(holders.begin(), holders.end(), [](const DupEntry* a, const DupEntry* b) {
    return StoredNameBefore(a->holder.name, b->holder.name);
  });
  for (DupEntry* e : holders) {
    if (!e->holder.checked) {
      const int rc = CheckHolder(x, &e->holder, own_zone);
      if (rc == kTooManyOpenFiles) {
        *no_descriptor = true;
        return nullptr;
      }
      if (rc != kDosOk) {
        e->dropped = true;  // passed over as the scan passes over it
        continue;
      }
    }
    if (e->holder.place == place)
      return &e->holder;
  }
  return nullptr;
}

void NoteUnreadable(MsgIndexTable* x, const DirText& name, int error) {
  if (!x->has_unreadable || StoredNameBefore(name, x->unreadable_name)) {
    x->has_unreadable = true;
    x->unreadable_name = name;
    x->unreadable_error = error;
    x->unreadable_failure = LastHostFailure();
  }
}

// Reads the header of every stored message once, in the one walk of the
// directory. Files are opened for reading and writing, as the mailers that
// share the directory expect of a message that is in use: one that cannot
// be opened (read-only, held by another program, gone) can make no
// duplicate. False, with the index to be read again, when the host had no
// descriptor left to open one.
bool Build(MsgIndexTable* index, NewFileDir* dir) {
  MsgIndexTable& x = *index;
  x.dir = DirText(dir->dos);
  StoredMsgWalk walk;
  StoredMsgWalkStart(dir, false, &walk);
  StoredMsgFile m;
  while (StoredMsgWalkNext(&walk, &m)) {
    if (m.OpenError == kTooManyOpenFiles)
      return false;
    // A short file ends the run only if it could have been opened at all.
    if (m.OpenError != kDosOk)
      continue;
    if (m.ReadError != kDosOk) {
      NoteUnreadable(&x, m.Name, m.ReadError);
      continue;
    }
    // A message the mailer has sent asks for nothing more: a new line for
    // the same file (bundle names come round every week) is sent again.
    if ((m.Header.Attribute & kMsgSent) != 0)
      continue;
    Enter(&x, DupKeyOf(m.Header), DupHolder{m.Name, false, false, MsgPlace()});
  }
  return true;
}

}  // namespace

DupCheck FindDuplicateMsg(MsgIndex* index, NewFileDir* dir, const DupKey& key,
                          const MsgPlace& place, uint16_t own_zone) {
  if (index->table == nullptr || !(index->table->dir == DirText(dir->dos))) {
    index->table.reset(new MsgIndexTable);
    if (!Build(index->table.get(), dir)) {
      index->table.reset();
      return DupCheck::kNoDescriptor;
    }
  }
  MsgIndexTable& x = *index->table;
  bool no_descriptor = false;
  const DupHolder* match = FirstMatching(&x, key, place, own_zone, &no_descriptor);
  if (no_descriptor)
    return DupCheck::kNoDescriptor;
  // The scan stops at the first match; an unreadable file in front of it
  // (or anywhere, when there is no match) is reached first and ends the run.
  if (x.has_unreadable &&
      (match == nullptr || StoredNameBefore(x.unreadable_name, match->name))) {
    NoteHostFailure(x.unreadable_failure);
    RunError(x.unreadable_error, kSiteWriterStoredUnreadable);
  }
  return match != nullptr ? DupCheck::kFound : DupCheck::kNone;
}

void AddStoredMsg(MsgIndex* index, const DirText& dir, const Text& name,
                  const DupKey& key, const MsgPlace& place) {
  if (index->table != nullptr && index->table->dir == dir)
    Enter(index->table.get(), key, DupHolder{name, true, true, place});
}
