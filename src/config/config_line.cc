// One line of the configuration file: taken apart, applied to the Config,
// and what in it the sysop should hear of.
//
// The file is a DOS text file. Each line is taken apart the same way:
//   1. a "%" in the first column makes the whole line a comment;
//   2. leading blanks go (only the space is a blank; a tab is an ordinary
//      character, so "NETMAIL<tab>C:\X" is one word that matches nothing);
//   3. the text before the first blank is the keyword, upper-cased, and all
//      that follows that blank is the value; a line without a blank is both
//      keyword and value;
//   4. every value but SYSOP's is trimmed, upper-cased and cut to its first
//      word, so a remark after a directory is dropped; SYSOP keeps all its
//      words, since a name has several, and LOG_FILE its case, since it may
//      be a host path.
// A line that does nothing, or less than its writer meant (a keyword that
// is none, a tab after a keyword, a directory cut to 40 characters, LF line
// ends), is applied all the same and told of on standard error, with the
// file's name and the line's number; standard output does not change.
#include "config/config_line.h"

#include "config/config_keywords.h"
#include "platform/dos/host_file.h"
#include "text/text_utils.h"

namespace {

// The first word of s: the text before its first blank, or all of s.
Text FirstWord(const Text& s) {
  for (std::size_t i = 1; i <= s.size(); ++i) {
    if (s.At(i) == ' ')
      return LeftStr(static_cast<uint8_t>(i - 1), s);
  }
  return s;
}

// Notes what a line does not do that its writer most likely meant, from
// its keyword as written: a tab after a known keyword, or a word that is no
// keyword. An empty keyword (an empty line, blanks) and one that begins
// with "%" (a comment after blanks) do nothing, as meant.
void NoteIgnoredLine(const Text& written, ConfigLineNote* note) {
  if (written.empty() || written.At(1) == '%')
    return;
  const std::size_t tab = written.view().find('\t');
  if (tab != std::string_view::npos && tab > 0) {
    const Text before(written.view().substr(0, tab));
    if (IsConfigKeyword(UpperCase(before).view())) {
      note->kind = LineNote::kTabAfterKeyword;
      note->keyword = before;
      return;
    }
  }
  note->kind = LineNote::kUnknownKeyword;
  note->keyword = written;
  note->hint = NearestConfigKeyword(UpperCase(written).view());
}

// A directory value is kept in 40 characters; a longer one names another
// directory than was written.
void NoteCut(const Text& written, const Text& value, ConfigLineNote* note) {
  if (note == nullptr || note->kind != LineNote::kNone ||
      value.size() <= DirText::kCapacity)
    return;
  note->kind = LineNote::kValueCut;
  note->keyword = written;
  note->value = value;
}

// LOCK_WAIT's seconds: decimal digits only, up to a day; -1 for anything else.
int32_t LockWaitOf(const Text& value) {
  if (value.empty())
    return -1;
  int32_t seconds = 0;
  for (std::size_t i = 1; i <= value.size(); ++i) {
    const char c = value.At(i);
    if (c < '0' || c > '9')
      return -1;
    seconds = seconds * 10 + (c - '0');
    if (seconds > kMaxLockWaitSeconds)
      return -1;
  }
  return seconds;
}

}  // namespace

DirTest ApplyConfigLine(const Text& raw, Config* cfg, MissingKeywords* missing,
                        ConfigLineNote* note) {
  if (note != nullptr)
    *note = ConfigLineNote();
  // Every line of a file with LF line ends is read into its first one, a
  // comment too.
  if (note != nullptr && raw.view().find('\n') != std::string_view::npos)
    note->kind = LineNote::kLfLineEnds;
  if (!raw.empty() && raw.At(1) == '%')
    return DirTest::kNone;

  Text line = StripChar('L', ' ', raw);
  std::size_t blank = 0;
  for (std::size_t i = 1; i <= line.size() && blank == 0; ++i) {
    if (line.At(i) == ' ')
      blank = i;
  }
  const Text written = blank ? LeftStr(static_cast<uint8_t>(blank - 1), line) : line;
  Text keyword = UpperCase(written);
  Text value = blank ? RightStr(static_cast<uint8_t>(line.size() - blank), line) : line;

  if (keyword == std::string_view("SYSOP")) {
    cfg->SysopName = ProperCase(StripChar('B', ' ', value));
    return DirTest::kNone;
  }
  const Text raw_value = value;
  value = FirstWord(UpperCase(StripChar('B', ' ', value)));

  // A directory given as a host path, in its own case, is used as the DOS
  // path of the drive that holds it.
  if (keyword == std::string_view("NETMAIL") || keyword == std::string_view("OUTBOUND") ||
      keyword == std::string_view("DBRIDGE")) {
    const Text host = FirstWord(StripChar('B', ' ', raw_value));
    if (!host.empty() && host.At(1) == '/' && !HostDirDosPath(host, &value)) {
      // The keyword was given, on no drive: the stop says so, not that it
      // is missing.
      if (keyword == std::string_view("NETMAIL"))
        missing->NetMail = false;
      else if (keyword == std::string_view("OUTBOUND"))
        missing->Outbound = false;
      cfg->OnNoDriveKeyword = keyword;
      cfg->OnNoDriveDir = host;
      return DirTest::kOnNoDrive;
    }
  }

  if (keyword == std::string_view("PRIMARY_ZONE")) {
    missing->PrimaryZone = false;
    cfg->PrimaryZoneValue = value;
    uint16_t zone = 0;
    cfg->PrimaryZone = ParseZone(value, &zone) ? zone : 0;
    cfg->OwnAddress.Zone = cfg->PrimaryZone;
  } else if (keyword == std::string_view("ADDRESS")) {
    missing->Address = false;
    cfg->AddressValue = value;
    cfg->AddressValid = ParseOwnAddress(value, &cfg->OwnAddress, &cfg->AddressZone);
  } else if (keyword == std::string_view("NETMAIL")) {
    missing->NetMail = false;
    NoteCut(written, value, note);
    cfg->NetMailDir = value;
    return DirTest::kNetMail;
  } else if (keyword == std::string_view("OUTBOUND")) {
    missing->Outbound = false;
    NoteCut(written, value, note);
    cfg->OutboundDir = value;
    return DirTest::kOutbound;
  } else if (keyword == std::string_view("LOG_FILE")) {
    // A host path keeps its case: the first word of the value as written.
    cfg->LogFile = FirstWord(StripChar('B', ' ', raw_value));
  } else if (keyword == std::string_view("DBRIDGE")) {
    // Tested only at the end of the run, where the semaphore is made.
    NoteCut(written, value, note);
    cfg->DBridgeDir = value;
    cfg->DBridgeEnabled = true;
  } else if (keyword == std::string_view("LOCK_WAIT")) {
    cfg->LockWaitValue = value;
    cfg->LockWaitSeconds = LockWaitOf(value);
  } else if (keyword == std::string_view("INTL_ALWAYS")) {
    cfg->IntlAlways = true;
  } else if (keyword == std::string_view("MSGID")) {
    cfg->MsgId = true;
  } else if (keyword == std::string_view("KEEP_MSG_1")) {
    cfg->KeepMsg1 = true;
  } else if (keyword == std::string_view("OUTBOUND_ONLY")) {
    cfg->OutboundOnly = true;
  } else if (keyword == std::string_view("MSG_READER")) {
    cfg->MsgReaderValue = value;
    cfg->MsgReaderValid =
        value == std::string_view("DOS") || value == std::string_view("HOST");
    cfg->HostReader = value == std::string_view("HOST");
  } else if (note != nullptr && note->kind == LineNote::kNone) {
    NoteIgnoredLine(written, note);
  }
  return DirTest::kNone;
}

std::string ConfigNoteLine(const ConfigLineNote& note, std::string_view file, int line) {
  std::string out(file);
  out += ':';
  out += std::to_string(line);
  out += ": ";
  switch (note.kind) {
    case LineNote::kNone:
      return std::string();
    case LineNote::kUnknownKeyword:
      out += "unknown keyword ";
      out += note.keyword.view();
      out += ", line ignored";
      if (!note.hint.empty()) {
        out += " (did you mean ";
        out += note.hint;
        out += "?)";
      }
      break;
    case LineNote::kTabAfterKeyword:
      out += "a tab after ";
      out += note.keyword.view();
      out += " makes one word of keyword and value, line ignored (use a blank)";
      break;
    case LineNote::kValueCut:
      out += note.keyword.view();
      out += " value ";
      out += note.value.view();
      out += " is ";
      out += std::to_string(note.value.size());
      out += " characters long, cut to its first 40";
      break;
    case LineNote::kLfLineEnds:
      out +=
          "LF line ends without CR: the lines after it read as part of this one "
          "(convert the file with unix2dos)";
      break;
  }
  return out;
}
