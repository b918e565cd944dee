// BOMB.LST files of any bytes, each line taken as the label search and as
// the section reader take it.
//
// What must hold: a line that ends a section is a label line; the label is
// upper-case with no blanks at its ends; the address token is upper-case
// with no blank; a usable address has zone and net not 0 and a point in
// 0..32767, an unusable one is all zero; the flavour is one
// of the four letters, IMMEDIATE alone with its kludge; the To name is a
// part of the entry, or "SysOp" for an address alone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "address/node_address.h"
#include "commands/bomb_list.h"
#include "fuzz_check.h"
#include "text/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The first byte is the primary zone, the rest the list.
  if (size == 0)
    return 0;
  const uint8_t zone = data[0];
  for (const Text& line : TextLinesOf(data + 1, size - 1)) {
    Text label;
    const bool skipped = IsSkippedListLine(line);
    const bool is_label = !skipped && LabelOfLine(line, &label);
    if (is_label) {
      FUZZ_CHECK(UpperCase(label) == label);
      FUZZ_CHECK(StripChar('B', ' ', label) == label);
    }

    Text token, rest;
    const EntryLine kind = SplitEntryLine(line, &token, &rest);
    FUZZ_CHECK((kind == EntryLine::kSkipped) == skipped);
    FUZZ_CHECK((kind == EntryLine::kSectionEnd) == is_label);
    if (kind != EntryLine::kEntry)
      continue;
    FUZZ_CHECK(UpperCase(token) == token);
    FUZZ_CHECK(token.view().find(' ') == std::string_view::npos);
    FUZZ_CHECK(line.view().find(rest.view()) != std::string_view::npos);

    NodeAddress a;
    const bool usable = ParseNodeAddress(token, zone, &a);
    FUZZ_CHECK(usable == (a.Zone != 0 && a.Net != 0));
    FUZZ_CHECK(a.Point >= 0);
    if (!usable) {
      FUZZ_CHECK(a.Zone == 0 && a.Net == 0 && a.Node == 0 && a.Point == 0);
      continue;
    }
    Text to_name;
    const BombFlavour& f = ParseEntryTail(token, rest, &to_name);
    FUZZ_CHECK(f.letter == 'C' || f.letter == 'H' || f.letter == 'I' || f.letter == 'N');
    FUZZ_CHECK((std::strlen(f.kludge) != 0) == (f.letter == 'I'));
    FUZZ_CHECK(to_name == "SysOp" ||
               rest.view().find(to_name.view()) != std::string_view::npos);
    if (f.word[0] != '\0')
      FUZZ_CHECK(to_name.empty() || to_name.view().back() != ' ');
  }
  return 0;
}
