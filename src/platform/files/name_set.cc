// One open table of slots, probed in turn from a name's home slot and kept
// at most half full, so that a question is a hash and a look at a slot or
// two: no allocation per name (a short name is held inside its slot), and
// no upper-cased copy of the name is ever made.
#include "platform/files/name_set.h"

#include <utility>

#include "platform/dos/name_listing.h"

namespace {

// FNV-1a over the bytes with their 0x20 bit cleared, so that the two cases
// of a letter hash alike (and a few other bytes with them; the comparison
// tells those apart).
uint64_t FoldedHash(std::string_view name) {
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c) & 0xDFu;
    h *= 1099511628211ull;
  }
  return h;
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i]))
      return false;
  }
  return true;
}

std::size_t Home(const NameSet& s, uint64_t hash) {
  return static_cast<std::size_t>(hash) & (s.slots.size() - 1);
}

std::size_t Next(const NameSet& s, std::size_t i) {
  return (i + 1) & (s.slots.size() - 1);
}

void Rebuild(NameSet* s, std::size_t capacity) {
  std::vector<NameSlot> old = std::move(s->slots);
  s->slots = std::vector<NameSlot>(capacity);
  for (NameSlot& slot : old) {
    if (slot.host.empty())
      continue;
    std::size_t i = Home(*s, slot.hash);
    while (!s->slots[i].host.empty())
      i = Next(*s, i);
    s->slots[i] = std::move(slot);
  }
}

}  // namespace

bool NameSetHas(const NameSet& s, std::string_view name) {
  if (s.size == 0)
    return false;
  const uint64_t h = FoldedHash(name);
  for (std::size_t i = Home(s, h); !s.slots[i].host.empty(); i = Next(s, i)) {
    if (s.slots[i].hash == h && SameFolded(s.slots[i].host, name))
      return true;
  }
  return false;
}

std::size_t NameSetSpellings(const NameSet& s, std::string_view name) {
  if (s.size == 0)
    return 0;
  std::size_t n = 0;
  const uint64_t h = FoldedHash(name);
  for (std::size_t i = Home(s, h); !s.slots[i].host.empty(); i = Next(s, i)) {
    if (s.slots[i].hash == h && SameFolded(s.slots[i].host, name))
      ++n;
  }
  return n;
}

void NameSetAdd(NameSet* s, std::string_view host_name, EntryKind kind) {
  if (host_name.empty())
    return;
  NameSetReserve(s, s->size + 1);
  const uint64_t h = FoldedHash(host_name);
  std::size_t i = Home(*s, h);
  for (; !s->slots[i].host.empty(); i = Next(*s, i)) {
    if (s->slots[i].hash == h && s->slots[i].host == host_name)
      return;
  }
  s->slots[i].hash = h;
  s->slots[i].host.assign(host_name);
  s->slots[i].kind = kind;
  ++s->size;
}

void NameSetRemove(NameSet* s, std::string_view host_name) {
  if (s->size == 0)
    return;
  const uint64_t h = FoldedHash(host_name);
  std::size_t gap = Home(*s, h);
  for (;; gap = Next(*s, gap)) {
    if (s->slots[gap].host.empty())
      return;
    if (s->slots[gap].hash == h && s->slots[gap].host == host_name)
      break;
  }
  // The names after the gap, up to the next free slot, that are probed for
  // from a slot at or before the gap move into it, so that no probe stops
  // short of its name at the freed slot.
  for (std::size_t j = Next(*s, gap); !s->slots[j].host.empty(); j = Next(*s, j)) {
    const std::size_t home = Home(*s, s->slots[j].hash);
    const bool home_after_gap =
        gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
    if (!home_after_gap) {
      s->slots[gap] = std::move(s->slots[j]);
      gap = j;
    }
  }
  s->slots[gap].host.clear();
  s->slots[gap].hash = 0;
  s->slots[gap].kind = EntryKind::kUnknown;
  --s->size;
}

void NameSetReserve(NameSet* s, std::size_t n) {
  if (2 * n <= s->slots.size())
    return;
  std::size_t capacity = s->slots.empty() ? 16 : s->slots.size();
  while (capacity < 2 * n)
    capacity *= 2;
  Rebuild(s, capacity);
}
