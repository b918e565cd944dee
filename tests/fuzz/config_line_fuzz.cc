// Configuration files of any bytes, read line by line and applied as
// ReadConfig applies them, without the directory tests.
//
// What must hold after every line: the keyword's missing flag is cleared only
// by a line that names it; a directory test is asked for exactly by NETMAIL
// and OUTBOUND lines (or, for a host path on no drive, told instead); every
// value but the sysop's is one upper-case word; the sysop's name has no
// blanks at its ends; the own zone is the primary zone,
// at most 32767, and an own address that is not valid is all zero; a note
// is told in a line of its own, and never of a line a directory test follows
// for an unknown keyword.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/config_line.h"
#include "fuzz_check.h"
#include "text/text_utils.h"

namespace {

// The keyword of a line as the file format defines it: after leading
// blanks, the text before the first blank, upper-cased; "" for a comment.
Text KeywordOf(const Text& line) {
  if (!line.empty() && line.At(1) == '%')
    return Text();
  Text s = StripChar('L', ' ', line);
  std::size_t blank = s.view().find(' ');
  return UpperCase(Text(s.view().substr(0, blank)));
}

void CheckWord(const DirText& v) {
  FUZZ_CHECK(v.view().find(' ') == std::string_view::npos);
  FUZZ_CHECK(UpperCase(Text(v)) == v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Config cfg;
  cfg.SysopName = Text("SysOp");
  MissingKeywords missing;
  bool sysop_seen = false;
  for (const Text& line : TextLinesOf(data, size)) {
    const MissingKeywords before = missing;
    ConfigLineNote note;
    const DirTest test = ApplyConfigLine(line, &cfg, &missing, &note);
    const Text kw = KeywordOf(line);
    // A note tells of its line, and a line that is applied as it says has none.
    FUZZ_CHECK((note.kind == LineNote::kNone) ==
               ConfigNoteLine(note, "DOVRAKE.CFG", 1).empty());
    FUZZ_CHECK(note.kind != LineNote::kUnknownKeyword || test == DirTest::kNone);
    // A directory that is a host path on no drive is told instead of tested.
    const bool on_no_drive = test == DirTest::kOnNoDrive;
    FUZZ_CHECK(!on_no_drive || kw == "NETMAIL" || kw == "OUTBOUND" || kw == "DBRIDGE");
    FUZZ_CHECK(test != DirTest::kNetMail || kw == "NETMAIL");
    FUZZ_CHECK(kw != "NETMAIL" || test == DirTest::kNetMail || on_no_drive);
    FUZZ_CHECK(test != DirTest::kOutbound || kw == "OUTBOUND");
    FUZZ_CHECK(kw != "OUTBOUND" || test == DirTest::kOutbound || on_no_drive);
    FUZZ_CHECK(missing.NetMail == (before.NetMail && !(kw == "NETMAIL")));
    FUZZ_CHECK(missing.Outbound == (before.Outbound && !(kw == "OUTBOUND")));
    FUZZ_CHECK(missing.Address == (before.Address && !(kw == "ADDRESS")));
    FUZZ_CHECK(missing.PrimaryZone == (before.PrimaryZone && !(kw == "PRIMARY_ZONE")));
    CheckWord(cfg.NetMailDir);
    CheckWord(cfg.OutboundDir);
    CheckWord(cfg.DBridgeDir);
    FUZZ_CHECK(cfg.DBridgeDir.empty() || cfg.DBridgeEnabled);
    sysop_seen = sysop_seen || kw == "SYSOP";
    if (sysop_seen) {
      FUZZ_CHECK(cfg.SysopName == StripChar('B', ' ', cfg.SysopName));
      FUZZ_CHECK(ProperCase(cfg.SysopName) == cfg.SysopName);
    }
    FUZZ_CHECK(cfg.OwnAddress.Zone == cfg.PrimaryZone);
    FUZZ_CHECK(cfg.PrimaryZone <= kHighestZone);
    if (!cfg.AddressValid)
      FUZZ_CHECK(cfg.OwnAddress.Net == 0 && cfg.OwnAddress.Node == 0 &&
                 cfg.OwnAddress.Point == 0);
  }
  return 0;
}
