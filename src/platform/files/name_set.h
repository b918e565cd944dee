// The host names of one directory, each spelling kept once and found by any
// spelling without regard to ASCII case (643.msg and 643.MSG are two names,
// and either answers for 643.Msg).
//
// NameSetAdd of a spelling that is there, and NameSetRemove of one that is
// not, change nothing. NameSetHas is true while any spelling is there.
#ifndef DOVRAKE_PLATFORM_FILES_NAME_SET_H_
#define DOVRAKE_PLATFORM_FILES_NAME_SET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/name_listing.h"

struct NameSlot {
  uint64_t hash = 0;                     // of the upper-cased name
  std::string host;                      // empty: a free slot
  EntryKind kind = EntryKind::kUnknown;  // as the directory read told, if it did
};
struct NameSet {
  std::vector<NameSlot> slots;  // a power of two of them, or none
  std::size_t size = 0;         // names held
};

bool NameSetHas(const NameSet& s, std::string_view name);
// How many spellings of name are there (643.msg and 643.MSG: 2).
std::size_t NameSetSpellings(const NameSet& s, std::string_view name);
void NameSetAdd(NameSet* s, std::string_view host_name,
                EntryKind kind = EntryKind::kUnknown);
void NameSetRemove(NameSet* s, std::string_view host_name);
// Room for n names in all, so that adding up to that many moves none.
void NameSetReserve(NameSet* s, std::size_t n);

#endif  // DOVRAKE_PLATFORM_FILES_NAME_SET_H_
