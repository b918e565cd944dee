// Reading the configuration file: the file found, opened and read line by
// line (each line: config_line.cc), and the stops of a file that leaves the
// run nothing to do.
//
// The NetMail and OutBound directories are tested as soon as they are read,
// because nothing can be done without them; whether all four required
// keywords came, and whether PRIMARY_ZONE and ADDRESS name a zone and an
// address that go together, is known only at the end of the file. A node
// with no valid own address would send every message from 0/0, so that
// stops the run as well.
#include "config/config.h"

#include "config/config_line.h"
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
