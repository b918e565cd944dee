// Reading the configuration file: one keyword and its value per line.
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
// The NetMail and OutBound directories are tested as soon as they are read,
// because nothing can be done without them; whether all four required
// keywords came, and whether PRIMARY_ZONE and ADDRESS name a zone and an
// address that go together, is known only at the end of the file. A node
// with no valid own address would send every message from 0/0, so that
// stops the run as well.
#include "config/config.h"

#include "config/config_keywords.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_file.h"
#include "platform/files/text_file.h"
#include "platform/run/console.h"
#include "platform/run/current_dir.h"
#include "platform/run/diagnostic.h"
#include "platform/run/end_stop.h"
#include "platform/run/run_control.h"
#include "platform/run/run_error.h"
#include "platform/run/run_log.h"
#include "platform/run/settings.h"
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

void CloseConfig(TextFile* f, uint32_t site) {
  int err = TextClose(f);
  if (err != kDosOk)
    RunError(err, site);
}

// The lines held until now go to the log the configuration names, if any.
void StartLog(const Config& cfg) {
  if (RunLogStart(cfg.LogFile) != kDosOk)
    EndRunCwdOnNoDrive();
}

// A required directory that does not exist ends the run before anything is
// written into it.
[[noreturn]] void StopForMissingDir(const Config& cfg, TextFile* f,
                                    std::string_view warning, std::string_view what,
                                    const Text& dir) {
  StartLog(cfg);
  WriteEmptyLine();
  WriteLine(warning);
  WriteLine("              Terminating execution of program.");
  WriteEmptyLine();
  ReportLookedFor(what, dir);
  CloseConfig(f, kSiteConfigCloseOnStop);
  EndStop(StopKind::kMissingDirectory);
}

// A directory that no DOS path can name: the drive to set up for it.
[[noreturn]] void StopForDirOnNoDrive(const Config& cfg, TextFile* f) {
  RunLogStart(cfg.LogFile);
  Text line("*** ERROR in ConfigFile:  ");
  line.Append(cfg.OnNoDriveKeyword);
  line.Append(' ');
  line.Append(cfg.OnNoDriveDir);
  line.Append(" lies on no drive; set ");
  const char letter = FreeDriveLetter();
  if (letter != '\0') {
    line.Append("DOVRAKE_DRIVE_");
    line.Append(letter);
    line.Append('=');
    line.Append(cfg.OnNoDriveDir);
  } else {
    line.Append("a DOVRAKE_DRIVE_<letter> whose root holds it");
  }
  WriteEmptyLine();
  WriteLine(line.view());
  WriteEmptyLine();
  CloseConfig(f, kSiteConfigCloseOnStop);
  EndStop(StopKind::kDirOnNoDrive);
}

// Lists every required keyword still missing, always in the same order.
void CheckComplete(const MissingKeywords& m) {
  if (!m.Address && !m.PrimaryZone && !m.Outbound && !m.NetMail)
    return;
  WriteEmptyLine();
  WriteLine("*** ERROR in ConfigFile:  Missing the following keyword(s)...");
  if (m.Address)
    WriteLine("                          Address");
  if (m.PrimaryZone)
    WriteLine("                          Primary_Zone");
  if (m.Outbound)
    WriteLine("                          OutBound");
  if (m.NetMail)
    WriteLine("                          NetMail");
  WriteEmptyLine();
  EndStop(StopKind::kKeywordsMissing);
}

// An own address that is no address, or a zone that is none, ends the run.
void CheckOwnAddress(const Config& cfg) {
  const ConfigProblem problem = OwnAddressProblem(cfg);
  if (problem.count == 0)
    return;
  WriteEmptyLine();
  for (int i = 0; i < problem.count; ++i)
    WriteLine(problem.lines[i].view());
  WriteEmptyLine();
  EndStop(StopKind::kInvalidOwnAddress);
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

void CheckLockWait(const Config& cfg) {
  if (cfg.LockWaitSeconds >= 0)
    return;
  Text first("*** ERROR in ConfigFile:  Invalid LOCK_WAIT value ");
  first.Append(cfg.LockWaitValue);
  Text second("                          Expected a number of seconds from 0 to ");
  second.Append(IntToStr(kMaxLockWaitSeconds));
  WriteEmptyLine();
  WriteLine(first.view());
  WriteLine(second.view());
  WriteEmptyLine();
  EndStop(StopKind::kInvalidLockWait);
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

ConfigProblem OwnAddressProblem(const Config& cfg) {
  ConfigProblem p;
  auto add = [&p](std::string_view first, const Text& value, std::string_view second) {
    Text line("*** ERROR in ConfigFile:  ");
    line.Append(first);
    line.Append(value);
    p.lines[p.count++] = line;
    Text explain(std::string_view("                          "));
    explain.Append(second);
    p.lines[p.count++] = explain;
  };
  if (cfg.PrimaryZone == 0)
    add("Invalid PRIMARY_ZONE value ", cfg.PrimaryZoneValue,
        "Expected a zone from 1 to 32767");
  if (!cfg.AddressValid) {
    add("Invalid ADDRESS value ", cfg.AddressValue,
        "Expected net/node or zone:net/node, either with .point");
  } else if (cfg.AddressZone != 0 && cfg.PrimaryZone != 0 &&
             cfg.AddressZone != cfg.PrimaryZone) {
    Text first("ADDRESS zone ");
    first.Append(IntToStr(cfg.AddressZone));
    first.Append(" differs from PRIMARY_ZONE ");
    add(first.view(), IntToStr(cfg.PrimaryZone),
        "The zone in ADDRESS, when given, must be PRIMARY_ZONE");
  }
  if (!cfg.MsgReaderValid)
    add("Invalid MSG_READER value ", cfg.MsgReaderValue, "Expected DOS or HOST");
  return p;
}

namespace {

// Where a read of the file failed: the DOS error and the step's code site.
struct LinesRead {
  int err = kDosOk;
  uint32_t site = 0;
};

// Applies every line of the open file f to *cfg, one after the other, up to
// its end or the first failure to read. After each line, check(test, note,
// number) is called before the next line is read: test for a line that names
// a directory, note for what the line does not do, number the line's.
template <typename DirCheck>
LinesRead ApplyLines(TextFile* f, Config* cfg, MissingKeywords* missing, DirCheck check) {
  for (int number = 1;; ++number) {
    bool eof = false;
    int err = TextEof(f, &eof);
    if (err != kDosOk)
      return LinesRead{err, kSiteConfigEof};
    if (eof)
      return LinesRead{};
    Text line;
    err = TextReadLine(f, &line);
    if (err != kDosOk)
      return LinesRead{err, kSiteConfigReadLine};
    ConfigLineNote note;
    const DirTest test = ApplyConfigLine(line, cfg, missing, &note);
    check(test, note, number);
  }
}

}  // namespace

bool FindConfigFile(const Text& name, DirText* config_path, Text* host_path) {
  if (!name.empty() && name.At(1) == '/' && HostRegularFileExists(name)) {
    *host_path = name;
    *config_path = name;
    return true;
  }
  // The stored name is what is searched for, so a name over 40 characters
  // is cut first and the cut name is the one looked up and opened.
  *config_path = name;
  const Text wanted(*config_path);
  if (FileExists(wanted))
    return true;
  *config_path = PathSearch(wanted, GetEnvVar(Text("PATH")));
  return !config_path->empty();
}

int ReadConfigLines(Config* cfg, MissingKeywords* missing) {
  TextFile f;
  const int err = cfg->ConfigHostPath.empty() ? TextOpenRead(cfg->ConfigPath, &f)
                                              : TextOpenHostPath(cfg->ConfigHostPath, &f);
  if (err != kDosOk)
    return err;
  const LinesRead read =
      ApplyLines(&f, cfg, missing, [](DirTest, const ConfigLineNote&, int) {});
  const int closed = TextClose(&f);
  return read.err != kDosOk ? read.err : closed;
}

void ReadConfig(Config* cfg) {
  MissingKeywords missing;
  TextFile f;
  int err = cfg->ConfigHostPath.empty() ? TextOpenRead(cfg->ConfigPath, &f)
                                        : TextOpenHostPath(cfg->ConfigHostPath, &f);
  if (err != kDosOk)
    RunError(err, kSiteConfigOpen);
  const LinesRead read = ApplyLines(
      &f, cfg, &missing, [cfg, &f](DirTest test, const ConfigLineNote& note, int number) {
        if (note.kind != LineNote::kNone)
          WriteDiagnostic(
              ConfigNoteLine(note, UpperCase(cfg->ConfigPath).view(), number));
        switch (test) {
          case DirTest::kNetMail:
            if (!FileExists(cfg->NetMailDir)) {
              StopForMissingDir(*cfg, &f,
                                "*** WARNING:  NetMail directory does not exist.",
                                "NetMail directory", cfg->NetMailDir);
            }
            break;
          case DirTest::kOutbound:
            if (!FileExists(cfg->OutboundDir)) {
              StopForMissingDir(*cfg, &f,
                                "*** WARNING:  OutBound directory does not exist.",
                                "OutBound directory", cfg->OutboundDir);
            }
            break;
          case DirTest::kOnNoDrive:
            StopForDirOnNoDrive(*cfg, &f);
          case DirTest::kNone:
            break;
        }
      });
  if (read.err != kDosOk)
    RunError(read.err, read.site);
  CloseConfig(&f, kSiteConfigClose);
  // The whole file is read, so the log it names (if any) is known: the lines
  // held until now go there, and so do the stops below.
  StartLog(*cfg);
  CheckComplete(missing);
  CheckOwnAddress(*cfg);
  CheckLockWait(*cfg);
}
