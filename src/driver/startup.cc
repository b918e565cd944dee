// The program's one thread of control: start values, banner, help text, the
// configuration file, the message writer, exactly one command, and the end
// of the run through FinishRun once the command has returned.
#include "driver/startup.h"

#include <string>
#include <string_view>

#include "commands/command_word.h"
#include "commands/commands.h"
#include "config/config.h"
#include "driver/finish_run.h"
#include "driver/netmail_lock.h"
#include "msg/msg_writer.h"
#include "msg/version.h"
#include "platform/dos/clock.h"
#include "platform/dos/command_line.h"
#include "platform/dos/dir_search.h"
#include "platform/run/console.h"
#include "platform/run/current_dir.h"
#include "platform/run/diagnostic.h"
#include "platform/run/end_stop.h"
#include "platform/run/host_help.h"
#include "platform/run/run_control.h"
#include "platform/run/settings.h"
#include "text/text_utils.h"

namespace {

// The settings before the configuration file is read.
Config StartConfig() {
  Config cfg;
  cfg.SysopName = Text("SysOp");
  cfg.DBridgeEnabled = false;
  return cfg;
}

void PrintBanner() {
  std::string first("DOVRAKE v");
  first += kVersion;
  first += ". Converts Opus/Binkley style attaches to *.MSG attaches.";
  WriteLine(first);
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

[[noreturn]] void StopNoConfig() {
  WriteEmptyLine();
  WriteLine("Could not find configuration file.");
  WriteEmptyLine();
  EndStop(StopKind::kFileNotFound);
}

void ReportConfigNotFound(const Text& name) {
  ReportLookedForAlongPath("configuration file", name, GetEnvVar(Text("PATH")));
}

// What parameter 1 asks for: the help text alone ("?" whatever follows, or
// "/?" as the only parameter), the help text and the host's settings
// ("--help" or "-h" as the only parameter), or neither.
enum class HelpRequest { kNone, kHelp, kHelpAndHost };

HelpRequest HelpRequestOf(const CommandLine& cmd) {
  const Text p1 = ParamStr(cmd, 1);
  if (p1 == std::string_view("?"))
    return HelpRequest::kHelp;
  // The other spellings count only alone, so that a configuration file of
  // such a name can still be given with a command after it.
  if (ParamCount(cmd) != 1)
    return HelpRequest::kNone;
  if (p1 == std::string_view("/?"))
    return HelpRequest::kHelp;
  if (p1 == std::string_view("--help") || p1 == std::string_view("-h"))
    return HelpRequest::kHelpAndHost;
  return HelpRequest::kNone;
}

// "--version" as the only parameter.
bool IsVersionRequest(const CommandLine& cmd) {
  return ParamCount(cmd) == 1 && ParamStr(cmd, 1) == std::string_view("--version");
}

// Chooses the configuration file's name and finds it; on return
// *config_path names an existing file. A name from parameter 1 is the user's
// explicit choice, so it has no WK.CFG fallback. Each name not found is
// reported on standard error with the host paths looked at.
void LocateConfig(const CommandLine& cmd, DirText* config_path) {
  Text name("DOVRAKE.CFG");
  bool given = false;
  if (ParamCount(cmd) > 0 && CommandWordOf(ParamStr(cmd, 1)) == CommandWord::kNone) {
    name = ParamStr(cmd, 1);
    given = true;
  }
  // The stored name is what is searched for, so a name over 40 characters is
  // cut first and the cut name is the one looked up and opened.
  *config_path = name;
  const Text wanted(*config_path);
  if (FindConfigFile(wanted, config_path))
    return;
  ReportConfigNotFound(wanted);
  if (given)
    StopNoConfig();
  if (FindConfigFile(Text("WK.CFG"), config_path))
    return;
  ReportConfigNotFound(Text("WK.CFG"));
  StopNoConfig();
}

// Parameters 1 and 2 are tested in a fixed order and the first test that
// holds selects the command: CLEANUP in either parameter wins over BOMB, BOMB
// over SEND, POLL and GET. Parameter 3 and later belong to the commands.
void RunCommand(const CommandLine& cmd, const Config& cfg, MsgWriter* writer) {
  const CommandWord p1 = CommandWordOf(ParamStr(cmd, 1));
  const CommandWord p2 = CommandWordOf(ParamStr(cmd, 2));
  auto either = [p1, p2](CommandWord w) { return p1 == w || p2 == w; };
  if (either(CommandWord::kCleanup)) {
    CleanupSentBundles(cfg);
  } else if (either(CommandWord::kBomb)) {
    RunBomb(cmd, cfg, writer);
  } else if (either(CommandWord::kSend) || either(CommandWord::kPoll) ||
             either(CommandWord::kGet)) {
    RunSendGetPoll(cmd, cfg, writer);
  } else {
    ConvertFlowFiles(cfg, writer);
  }
}

}  // namespace

void RunProgram(const CommandLine& cmd) {
  DosTime now;
  GetTime(&now);
  const int32_t start_seconds = SecondsOfDay(now);
  if (IsVersionRequest(cmd)) {
    // The name and version alone.
    WriteUnixLine(std::string("dovrake ") + std::string(kVersion));
    EndRun(0);
  }
  PrintBanner();
  const HelpRequest help = HelpRequestOf(cmd);
  if (help != HelpRequest::kNone) {
    PrintHelp();
    if (help == HelpRequest::kHelpAndHost)
      WriteHostHelp();
    EndRun(0);
  }

  Config cfg = StartConfig();
  LocateConfig(cmd, &cfg.ConfigPath);
  Text announce("Reading ");
  announce.Append(UpperCase(cfg.ConfigPath));
  announce.Append("...");
  WriteLine(announce.view());
  WriteEmptyLine();
  ReadConfig(&cfg);

  LockNetMail(cfg.NetMailDir, cfg.LockWaitSeconds);

  // The run's writer is never closed: the run ends by exit, and tearing down
  // the index of tens of thousands of stored messages on the way out would
  // only cost time.
  MsgWriter writer;
  MsgOptions options;
  options.IntlAlways = cfg.IntlAlways;
  options.MsgId = cfg.MsgId;
  options.KeepMsg1 = cfg.KeepMsg1;
  MsgWriterOpen(cfg.NetMailDir, cfg.OwnAddress, options, &writer);
  RunCommand(cmd, cfg, &writer);
  FinishRun(cfg, start_seconds);
}
