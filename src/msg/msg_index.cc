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

#include "platform/dos/dir_search.h"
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

namespace {

constexpr std::size_t kFirstSlots = 1024;

// Directory order is the byte order of the upper-cased names.
bool SortsBefore(const DirText& a, const DirText& b) {
  return a.view() < b.view();
}

// The slot of key: the one that holds its last entry, or the free one where
// it goes. The table is never full.
std::size_t SlotOf(const MsgIndex& x, const DupKey& key) {
  const std::size_t mask = x.slots.size() - 1;
  for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
    const uint32_t s = x.slots[i];
    if (s == 0 || x.entries[s - 1].key == key)
      return i;
  }
}

// Twice the slots, each key in its new place.
void Grow(MsgIndex* x) {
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
void Enter(MsgIndex* x, const DupKey& key, const DupHolder& holder) {
  if (2 * (x->keys + 1) > x->slots.size())
    Grow(x);
  const std::size_t slot = SlotOf(*x, key);
  if (x->slots[slot] == 0)
    ++x->keys;
  x->entries.push_back(DupEntry{key, x->slots[slot], false, holder});
  x->slots[slot] = static_cast<uint32_t>(x->entries.size());
}

// Opens a holder not looked at yet, as the scan would: false when it cannot
// be opened, which passes it over. Reads its place when it is not known.
bool CheckHolder(const MsgIndex& index, DupHolder* holder, uint16_t own_zone) {
  Text path = index.dir;
  path.Append('\\');
  path.Append(holder->name);
  BlockFile f;
  if (BlockOpen(path, &f) != kDosOk)
    return false;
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
  return true;
}

// The first name in directory order holding key, for place, that can be
// opened as a stored message, or null. Names that cannot be opened are
// dropped from the index for good.
const DupHolder* FirstMatching(MsgIndex* index, const DupKey& key, const MsgPlace& place,
                               uint16_t own_zone) {
  MsgIndex& x = *index;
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
    return SortsBefore(a->holder.name, b->holder.name);
  });
  for (DupEntry* e : holders) {
    if (!e->holder.checked && !CheckHolder(x, &e->holder, own_zone)) {
      e->dropped = true;  // passed over as the scan passes over it
      continue;
    }
    if (e->holder.place == place)
      return &e->holder;
  }
  return nullptr;
}

void NoteUnreadable(MsgIndex* x, const DirText& name, int error) {
  if (!x->has_unreadable || SortsBefore(name, x->unreadable_name)) {
    x->has_unreadable = true;
    x->unreadable_name = name;
    x->unreadable_error = error;
    x->unreadable_failure = LastHostFailure();
  }
}

// Reads the header of every stored message once. Files are opened for
// reading and writing, as the mailers that share the directory expect of a
// message that is in use: one that cannot be opened (read-only, held by
// another program, gone) can make no duplicate.
void Build(MsgIndex* index, const DirText& dir) {
  MsgIndex& x = *index;
  x.entries.clear();
  x.slots.clear();
  x.keys = 0;
  x.has_unreadable = false;
  x.dir = dir;
  Text pattern = dir;
  pattern.Append("\\*.MSG");
  DirSearch search;
  DirSearchStartNames(pattern, 0, &search);
  DirEntry e;
  while (DirSearchNext(&search, &e)) {
    Text path = dir;
    path.Append('\\');
    path.Append(e.Name);
    BlockFile f;
    if (BlockOpenFoundUnchecked(search, path, &f) != kDosOk)
      continue;
    unsigned char bytes[kMsgHeaderSize];
    std::size_t got = 0;
    int err = BlockRead(&f, bytes, sizeof bytes, &got);
    // A short file ends the run only if it could have been opened at all.
    bool usable = err == kDosOk || BlockCheckOpened(&f) == kDosOk;
    BlockClose(&f);
    if (!usable)
      continue;
    if (err != kDosOk) {
      NoteUnreadable(&x, e.Name, err);
      continue;
    }
    MsgHeader h;
    MsgHeaderFromBytes(bytes, &h);
    // A message the mailer has sent asks for nothing more: a new line for
    // the same file (bundle names come round every week) is sent again.
    if ((h.Attribute & kMsgSent) != 0)
      continue;
    Enter(&x, DupKeyOf(h), DupHolder{e.Name, false, false, MsgPlace()});
  }
  x.built = true;
}

}  // namespace

bool FindDuplicateMsg(MsgIndex* index, const DirText& dir, const DupKey& key,
                      const MsgPlace& place, uint16_t own_zone) {
  if (!index->built || !(index->dir == dir))
    Build(index, dir);
  const DupHolder* match = FirstMatching(index, key, place, own_zone);
  // The scan stops at the first match; an unreadable file in front of it
  // (or anywhere, when there is no match) is reached first and ends the run.
  if (index->has_unreadable &&
      (match == nullptr || SortsBefore(index->unreadable_name, match->name))) {
    NoteHostFailure(index->unreadable_failure);
    RunError(index->unreadable_error, kSiteWriterStoredUnreadable);
  }
  return match != nullptr;
}

void AddStoredMsg(MsgIndex* index, const DirText& dir, const Text& name,
                  const DupKey& key, const MsgPlace& place) {
  if (index->built && index->dir == dir)
    Enter(index, key, DupHolder{name, true, true, place});
}
