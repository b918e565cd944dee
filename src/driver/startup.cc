// The program's one thread of control: start values, banner, help text, the
// configuration file, the next message number, and the hand-over to exactly
// one command. No command comes back; each ends the run itself.
#include "driver/startup.h"

#include "commands/commands.h"
#include "config/config.h"
#include "driver/finish_run.h"
#include "driver/run_state.h"
#include "msg/msg_writer.h"
#include "platform/console.h"
#include "platform/diagnostic.h"
#include "platform/dir_search.h"
#include "platform/environment.h"
#include "platform/exit_status.h"
#include "platform/run_control.h"
#include "text/text_utils.h"

namespace {

// Set when the configuration file's name came from parameter 1. Such a name
// is the user's explicit choice, so it has no WK.CFG fallback.
bool g_config_given = false;

bool IsCommandWord(const Text& upper) {
  for (std::string_view w : {"SEND", "GET", "POLL", "BOMB", "CLEANUP"}) {
    if (upper == w)
      return true;
  }
  return false;
}

void SetStartValues() {
  DosTime now;
  GetTime(&now);
  g_run = RunState();
  g_run.StartSeconds = SecondsOfDay(now);
  g_run.NextMsgNumber = 1;
  g_run.FlavourLetter = '\0';
  g_run.FromSysop = false;
  g_run.WithText = false;
  g_config = Config();
  g_config.SysopName = Text("SysOp");
  g_config.DBridgeEnabled = false;
  g_missing_keywords = MissingKeywords();
  g_config_given = false;
}

void PrintBanner() {
  WriteLine("DOVRAKE v1.50. Converts Opus/Binkley style attaches to *.MSG attaches.");
  WriteLine(
      "Copyright (C) 2026 the Dovrake developers. Free software under the MIT licence.");
  WriteLine("DOVRAKE ? - for on screen help.");
  WriteEmptyLine();
}

void PrintHelp() {
  static constexpr std::string_view kHelp[] = {
      "Usage:  DOVRAKE <ConfigFile>",
      "Usage:  DOVRAKE <ConfigFile> GET     [Address] [FileName] {WITH Textfile.TXT}",
      "Usage:  DOVRAKE <ConfigFile> SEND    [Address] [FileName] {WITH Textfile.TXT}",
      "Usage:  DOVRAKE <ConfigFile> BOMB    [Label]   [FileName] {WITH Textfile.TXT}",
      "Usage:  DOVRAKE <ConfigFile> POLL    [Address]",
      "Usage:  DOVRAKE <ConfigFile> CLEANUP",
      "",
      "Data in [brackets] is required.",
      "",
      "<ConfigFile> - First looks for DOVRAKE.CFG then WK.CFG",
      "",
      "Configuration File must contain the following: ",
      "",
      "Primary_Zone 1",
      "Address      1234/567",
      "NetMail      c:\\fd\\mail",
      "OutBound     c:\\fd\\outbound",
      "Sysop        Your Name           [optional]",
      "DBRIDGE      C:\\DB               [Needed if you run D'Bridge]",
  };
  for (std::string_view line : kHelp)
    WriteLine(line);
}

// Looks for name as it stands (relative to the current directory), then
// along PATH. Stores what was found, cut to the field's 40 characters, and
// reports whether anything was.
bool FindConfig(const Text& name) {
  if (FileExists(name)) {
    g_config.ConfigPath = name;
    return true;
  }
  g_config.ConfigPath = PathSearch(name, GetEnvVar(Text("PATH")));
  return !g_config.ConfigPath.empty();
}

[[noreturn]] void StopNoConfig() {
  WriteEmptyLine();
  WriteLine("Could not find configuration file.");
  WriteEmptyLine();
  EndStop(StopKind::kFileNotFound);
}

void ReportConfigNotFound(const Text& name) {
  ReportLookedForAlongPath("configuration file", name, GetEnvVar(Text("PATH")));
}

// Parameters 1 and 2 are tested in a fixed order and the first test that
// holds selects the command: CLEANUP in either parameter wins over BOMB, BOMB
// over SEND, POLL and GET. Parameter 3 and later belong to the commands.
[[noreturn]] void Dispatch() {
  Text p1 = UpperCase(ParamStr(1));
  Text p2 = UpperCase(ParamStr(2));
  auto is = [](const Text& p, std::string_view w) { return p == w; };
  if (is(p1, "CLEANUP") || is(p2, "CLEANUP"))
    CleanupSentBundles();
  if (is(p1, "BOMB") || is(p2, "BOMB"))
    RunBomb();
  if (is(p1, "SEND") || is(p1, "POLL") || is(p2, "SEND") || is(p2, "POLL") ||
      is(p1, "GET") || is(p2, "GET")) {
    RunSendGetPoll();
  }
  ConvertFlowFiles();
}

}  // namespace

bool IsHelpRequest() {
  const Text p1 = ParamStr(1);
  if (p1 == std::string_view("?"))
    return true;
  // The Unix spellings count only alone, so that a configuration file of
  // such a name can still be given with a command after it.
  return ParamCount() == 1 &&
         (p1 == std::string_view("--help") || p1 == std::string_view("-h") ||
          p1 == std::string_view("/?"));
}

bool IsVersionRequest() {
  return ParamCount() == 1 && ParamStr(1) == std::string_view("--version");
}

void LocateConfig() {
  Text name("DOVRAKE.CFG");
  if (ParamCount() > 0 && !IsCommandWord(UpperCase(ParamStr(1)))) {
    name = ParamStr(1);
    g_config_given = true;
  }
  // The stored name is what is searched for, so a name over 40 characters is
  // cut first and the cut name is the one looked up and opened.
  g_config.ConfigPath = name;
  const Text wanted = g_config.ConfigPath;
  if (FindConfig(g_config.ConfigPath))
    return;
  ReportConfigNotFound(wanted);
  if (g_config_given)
    StopNoConfig();
  if (FindConfig(Text("WK.CFG")))
    return;
  ReportConfigNotFound(Text("WK.CFG"));
  StopNoConfig();
}

void RunProgram() {
  SetStartValues();
  if (IsVersionRequest()) {
    WriteUnixLine(kVersionLine);
    EndRun(0);
  }
  PrintBanner();
  if (IsHelpRequest()) {
    PrintHelp();
    EndRun(0);
  }

  LocateConfig();
  Text announce("Reading ");
  announce.Append(UpperCase(g_config.ConfigPath));
  announce.Append("...");
  WriteLine(announce.view());
  WriteEmptyLine();
  ReadConfig();

  g_run.NextMsgNumber = NextMsgNumber(g_config.NetMailDir);
  // 1.MSG may be left to a tosser that keeps its high-water mark there.
  if (g_config.KeepMsg1 && g_run.NextMsgNumber == 1)
    g_run.NextMsgNumber = 2;
  Dispatch();
}
