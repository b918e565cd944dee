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
#include "platform/dos/host_file.h"
#include "platform/run/console.h"
#include "platform/run/current_dir.h"
#include "platform/run/diagnostic.h"
#include "platform/run/end_stop.h"
#include "platform/run/host_help.h"
#include "platform/run/run_control.h"
#include "platform/run/run_log.h"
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
  WriteProgressLine(first);
  WriteProgressLine(
      "Copyright (C) 2026 the Dovrake developers. Free software under the MIT licence.");
  WriteProgressLine("DOVRAKE ? - for on screen help.");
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
    WriteProgressLine(line);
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
// *config_path names an existing file, or *host_path does for a host path
// given as parameter 1. A name from parameter 1 is the user's explicit
// choice, so it has no WK.CFG fallback. When no file is found, each name
// looked for is reported on standard error with the host paths looked at; a
// run that finds WK.CFG says nothing of DOVRAKE.CFG, so that a run that
// completes leaves standard error empty.
void LocateConfig(const CommandLine& cmd, DirText* config_path, Text* host_path) {
  Text name("DOVRAKE.CFG");
  bool given = false;
  if (ParamCount(cmd) > 0 && CommandWordOf(ParamStr(cmd, 1)) == CommandWord::kNone) {
    name = ParamStr(cmd, 1);
    given = true;
  }
  if (FindConfigFile(name, config_path, host_path))
    return;
  // A name is looked for as stored, cut to the field's 40 characters.
  const Text wanted = Text(DirText(name));
  if (given) {
    ReportConfigNotFound(wanted);
    StopNoConfig();
  }
  if (FindConfigFile(Text("WK.CFG"), config_path, host_path))
    return;
  ReportConfigNotFound(wanted);
  ReportConfigNotFound(Text("WK.CFG"));
  StopNoConfig();
}

// Parameters 1 and 2 are tested in a fixed order and the first test that
// holds selects the command: CLEANUP in either parameter wins over BOMB, BOMB
// over SEND, POLL and GET. Parameter 3 and later belong to the commands.
enum class Command { kCleanup, kBomb, kSendGetPoll, kConvert };

Command CommandOf(const CommandLine& cmd) {
  const CommandWord p1 = CommandWordOf(ParamStr(cmd, 1));
  const CommandWord p2 = CommandWordOf(ParamStr(cmd, 2));
  auto either = [p1, p2](CommandWord w) { return p1 == w || p2 == w; };
  if (either(CommandWord::kCleanup))
    return Command::kCleanup;
  if (either(CommandWord::kBomb))
    return Command::kBomb;
  if (either(CommandWord::kSend) || either(CommandWord::kPoll) ||
      either(CommandWord::kGet))
    return Command::kSendGetPoll;
  return Command::kConvert;
}

void RunCommand(const CommandLine& cmd, Command command, const Config& cfg,
                MsgWriter* writer, CommandTally* tally) {
  switch (command) {
    case Command::kCleanup:
      CleanupSentBundles(cfg, tally);
      break;
    case Command::kBomb:
      RunBomb(cmd, cfg, writer);
      break;
    case Command::kSendGetPoll:
      RunSendGetPoll(cmd, cfg, writer);
      break;
    case Command::kConvert:
      ConvertFlowFiles(cfg, writer, tally);
      break;
  }
}

// What the run did, from the writer's counts and the command's.
RunSummary SummaryOf(const MsgWriter& writer, const CommandTally& tally) {
  RunSummary summary;
  summary.MsgsMade = writer.MsgsMade;
  summary.Duplicates = writer.Duplicates;
  summary.FlowFilesConverted = tally.FlowFilesConverted;
  summary.FlowFilesPassedOver = tally.FlowFilesPassedOver;
  summary.BundlesCut = tally.BundlesCut;
  return summary;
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

  // The run's writer is never closed: the run ends by exit, and tearing down
  // the index of tens of thousands of stored messages on the way out would
  // only cost time.
  MsgWriter writer;
  CommandTally tally;
  // However the run ends from here on, by a stop or a run-time error too, the
  // log ends with what it did so far; a completed run says it with the
  // elapsed time it printed (FinishRun).
  RunLogEndWith([&writer, &tally, start_seconds] {
    DosTime end;
    GetTime(&end);
    return RunSummaryLine(SummaryOf(writer, tally),
                          ElapsedSeconds(start_seconds, SecondsOfDay(end)));
  });

  Config cfg = StartConfig();
  LocateConfig(cmd, &cfg.ConfigPath, &cfg.ConfigHostPath);
  Text announce("Reading ");
  announce.Append(
      UpperCase(cfg.ConfigHostPath.empty() ? Text(cfg.ConfigPath) : cfg.ConfigHostPath));
  announce.Append("...");
  WriteProgressLine(announce.view());
  WriteEmptyLine();
  ReadConfig(&cfg);

  LockNetMail(cfg.NetMailDir, cfg.LockWaitSeconds);

  MsgOptions options;
  options.IntlAlways = cfg.IntlAlways;
  options.MsgId = cfg.MsgId;
  options.KeepMsg1 = cfg.KeepMsg1;
  options.HostReader = cfg.HostReader;
  // The conversion syncs every flow file's messages before it erases the
  // file, so they are named in batches; every other command's messages are
  // named one by one.
  const Command command = CommandOf(cmd);
  const CommitMode mode =
      command == Command::kConvert ? CommitMode::kGroup : CommitMode::kImmediate;
  // CLEANUP makes no message, and reads the NetMail directory itself.
  if (command != Command::kCleanup)
    MsgWriterOpen(cfg.NetMailDir, cfg.OwnAddress, options, mode, &writer);
  RunCommand(cmd, command, cfg, &writer, &tally);
  FinishRun(cfg, start_seconds, SummaryOf(writer, tally));
}
