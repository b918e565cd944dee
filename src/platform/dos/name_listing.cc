// A listing as one sorted array: a directory's names are read into it in
// the order the host gives, then sorted once, instead of a tree node per
// name; the walk of a search then steps through adjacent entries. The few
// names this program adds to or removes from a listing it keeps move the
// entries after them (a short move of adjacent memory against a lookup of a
// node per name at every read).
#include "platform/dos/name_listing.h"

#include <algorithm>
#include <cstdint>
#include <utility>

NameListing::const_iterator ListingLowerBound(const NameListing& names, ListedKey key) {
  return std::lower_bound(names.begin(), names.end(), key, ListedNameOrder{});
}

NameListing::const_iterator ListingUpperBound(const NameListing& names, ListedKey key) {
  return std::upper_bound(names.begin(), names.end(), key, ListedNameOrder{});
}

namespace {

// The first eight bytes of an upper-cased name as one number that orders as
// the bytes do (a shorter name padded with zero bytes, which no name holds).
uint64_t PrefixOf(std::string_view upper) {
  uint64_t p = 0;
  for (std::size_t i = 0; i < 8; ++i)
    p = (p << 8) | (i < upper.size() ? static_cast<unsigned char>(upper[i]) : 0u);
  return p;
}

struct SortKey {
  uint64_t prefix;
  uint32_t index;
};

}  // namespace

// The names are sorted by a small key (the first eight bytes as a number,
// and the place in the array), so the sort moves 16 bytes at a time and
// compares whole names only where the first eight bytes tie; then each name
// is moved once into its place.
void SortListing(NameListing* names) {
  const std::size_t n = names->size();
  std::vector<SortKey> keys(n);
  for (std::size_t i = 0; i < n; ++i)
    keys[i] = SortKey{PrefixOf((*names)[i].upper), static_cast<uint32_t>(i)};
  const NameListing& v = *names;
  std::sort(keys.begin(), keys.end(), [&v](const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    return ListedNameOrder{}(v[a.index], v[b.index]);
  });
  NameListing sorted;
  sorted.reserve(n);
  for (const SortKey& k : keys)
    sorted.push_back(std::move((*names)[k.index]));
  names->swap(sorted);
}

void ListingInsert(NameListing* names, ListedName name) {
  auto at = ListingLowerBound(*names, ListedKey{name.upper, name.host});
  if (at != names->end() && at->upper == name.upper && at->host == name.host)
    return;
  names->insert(at, std::move(name));
}

void ListingErase(NameListing* names, ListedKey key) {
  auto at = ListingLowerBound(*names, key);
  if (at != names->end() && at->upper == key.upper && at->host == key.host)
    names->erase(at);
}
