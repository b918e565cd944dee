// The names of a directory as this program keeps them: each host name with
// its upper-cased form, in the order of searches and lookups, in one array
// sorted by that order.
#ifndef DOVRAKE_PLATFORM_DOS_NAME_LISTING_H_
#define DOVRAKE_PLATFORM_DOS_NAME_LISTING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// ASCII upper case of a host name, the form every DOS name is compared in.
inline char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline std::string UpperName(std::string_view name) {
  std::string s(name);
  for (char& c : s)
    c = UpperChar(c);
  return s;
}
// The longest host name (one component) that UpperInto takes.
constexpr std::size_t kMaxUpperName = 255;
// name upper-cased into buf, which holds at least name.size() characters: the
// same as UpperName without a string of its own.
inline std::string_view UpperInto(std::string_view name, char* buf) {
  for (std::size_t i = 0; i < name.size(); ++i)
    buf[i] = UpperChar(name[i]);
  return std::string_view(buf, name.size());
}

// What the directory read told of an entry: enough to know an ordinary file
// or a directory without a look at the entry itself.
enum class EntryKind : char { kUnknown = 0, kFile, kDirectory, kOther };

// The last four bytes of an upper-cased name as one number, 0 for a shorter
// name: what a search for "*.EXT" looks at first.
inline uint32_t TailOf(std::string_view upper) {
  uint32_t t = 0;
  if (upper.size() >= 4)
    std::memcpy(&t, upper.data() + upper.size() - 4, 4);
  return t;
}

struct ListedName {
  std::string upper;  // sort key
  std::string host;
  EntryKind kind = EntryKind::kUnknown;  // a link or an unknown type: kUnknown
  uint32_t tail = 0;                     // TailOf(upper)
};
// The entry of the host name host, of the kind the directory read told.
inline ListedName MakeListedName(std::string_view host, EntryKind kind) {
  ListedName n{UpperName(host), std::string(host), kind, 0};
  n.tail = TailOf(n.upper);
  return n;
}
// A place in a listing, for looking one up without copying the names.
struct ListedKey {
  std::string_view upper;
  std::string_view host;
};
// The order of listings: by upper-cased name, then by host name.
inline bool ListedKeyLess(std::string_view a_upper, std::string_view a_host,
                          std::string_view b_upper, std::string_view b_host) {
  int c = a_upper.compare(b_upper);
  return c != 0 ? c < 0 : a_host < b_host;
}
struct ListedNameOrder {
  bool operator()(const ListedName& a, const ListedName& b) const {
    return ListedKeyLess(a.upper, a.host, b.upper, b.host);
  }
  bool operator()(const ListedName& a, const ListedKey& b) const {
    return ListedKeyLess(a.upper, a.host, b.upper, b.host);
  }
  bool operator()(const ListedKey& a, const ListedName& b) const {
    return ListedKeyLess(a.upper, a.host, b.upper, b.host);
  }
};
// Sorted by ListedNameOrder, each name once.
using NameListing = std::vector<ListedName>;

// The first name of the listing not before key, and the first after it.
NameListing::const_iterator ListingLowerBound(const NameListing& names, ListedKey key);
NameListing::const_iterator ListingUpperBound(const NameListing& names, ListedKey key);
// Sorts the names of a directory read into the listing's order.
void SortListing(NameListing* names);
// name added in its place (nothing when it is there already); a name
// removed (nothing when it is not there).
void ListingInsert(NameListing* names, ListedName name);
void ListingErase(NameListing* names, ListedKey key);

#endif  // DOVRAKE_PLATFORM_DOS_NAME_LISTING_H_
