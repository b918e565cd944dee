// dovrake-status: what Dovrake has made and what it has left, for the sysop
// and for scripts. It reads only: nothing is created, changed or erased.
//
//   dovrake-status [--json] [--from N] [ConfigFile]
//   dovrake-status --version
//
// The configuration file is found and read as dovrake finds and reads it,
// and its NETMAIL and OUTBOUND directories are seen through the same drives
// (DOVRAKE_DRIVE_C ...). It lists every stored message of the NetMail
// directory (from number N on, with --from), then every directory that a
// run converts (the outbound, its point directories, the zone outbounds
// beside it with theirs) with the flow files in it, line by line
// (status_node.h); --json gives the same as one JSON object (status_print.h).
//
// Exit status: 0; 64 a bad option; 66 no configuration file; 78 NETMAIL or
// OUTBOUND missing from it, or given as a host path on no drive; 72 one of
// the two directories does not exist; 74 the report cannot be written.
//
// A host tool beside the program: it reads the message files directly on
// the host, so that it needs no write permission. Whatever the program's own
// code prints while the node is read (a warning about a directory) goes to
// standard error; standard output carries the report alone.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "msg/version.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_path.h"
#include "platform/run/current_dir.h"
#include "platform/run/run_control.h"
#include "platform/run/settings.h"
#include "status_node.h"
#include "status_print.h"

namespace {

constexpr const char* kUsage = "usage: dovrake-status [--json] [--from N] [ConfigFile]";

struct Options {
  bool json = false;
  long from = 0;
  std::string config;
};

[[noreturn]] void Fail(int status, const std::string& line) {
  std::fprintf(stderr, "dovrake-status: %s\n", Shown(line).c_str());
  std::exit(status);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  // "--version" as the only parameter, as dovrake takes it.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("dovrake-status %.*s\n", static_cast<int>(kVersion.size()),
                kVersion.data());
    std::exit(0);
  }
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--json") {
      o.json = true;
    } else if (a == "--from" && i + 1 < argc) {
      o.from = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--help" || a == "-h") {
      std::printf("%s\n", kUsage);
      std::exit(0);
    } else if (!a.empty() && a[0] != '-' && o.config.empty()) {
      o.config = std::string(a);
    } else {
      Fail(64, kUsage);
    }
  }
  return o;
}

// The configuration as dovrake finds and reads it: the name given, else
// DOVRAKE.CFG, else WK.CFG.
Config ReadConfigOnly(const Options& o) {
  std::vector<Text> names;
  if (!o.config.empty())
    names.emplace_back(o.config);
  else
    names = {Text("DOVRAKE.CFG"), Text("WK.CFG")};
  Config cfg;
  bool found = false;
  for (std::size_t i = 0; i < names.size() && !found; ++i)
    found = FindConfigFile(names[i], &cfg.ConfigPath, &cfg.ConfigHostPath);
  if (!found)
    Fail(66, "no configuration file found");
  const std::string path(
      (cfg.ConfigHostPath.empty() ? Text(cfg.ConfigPath) : cfg.ConfigHostPath).view());
  MissingKeywords missing;
  if (ReadConfigLines(&cfg, &missing) != kDosOk)
    Fail(66, "cannot read " + path);
  if (!cfg.OnNoDriveDir.empty())
    Fail(78, std::string(cfg.OnNoDriveKeyword.view()) + " " +
                 std::string(cfg.OnNoDriveDir.view()) +
                 " lies on no drive; set a DOVRAKE_DRIVE_<letter> whose root holds it");
  if (missing.NetMail || missing.Outbound)
    Fail(78, path + " names no NETMAIL or no OUTBOUND directory");
  return cfg;
}

// The host directory of dir, which must exist.
std::string Locate(const DirText& dir, const char* what) {
  HostPath hp;
  if (!FileExists(dir) || ResolveDosPath(dir, Resolve::kDirectory, &hp) != kDosOk)
    Fail(72,
         std::string(what) + " directory " + std::string(dir.view()) + " does not exist");
  return hp.Full();
}

// Every directory of the outbound with its flow files, each line as read.
void ReportOutbounds(const Config& cfg, StatusReport* report) {
  std::vector<OutboundDir> dirs;
  ListOutboundDirs(cfg.OutboundDir, cfg.PrimaryZone, cfg.OutboundOnly, &dirs);
  std::vector<StatusFlow> flows;
  for (const OutboundDir& dir : dirs) {
    NewFileDir held;
    const bool opened =
        OpenStatusDir(cfg.OutboundDir, dir, cfg.PrimaryZone, &held, &flows);
    PrintDirStart(report, dir, opened ? held.host : std::string(), flows.size());
    for (const StatusFlow& flow : flows) {
      FlowReader reader;
      const NotRead not_read = OpenFlowFile(held, flow, &reader);
      PrintFlowStart(report, flow, not_read);
      StatusLine line;
      while (not_read == NotRead::kNo && NextStatusLine(&reader, cfg.HostReader, &line))
        PrintFlowLine(report, line);
      PrintFlowEnd(report);
    }
    PrintDirEnd(report);
    NewFileDirClose(&held);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  InitPlatform(ReadSettings());

  // 1. The report gets standard output to itself; the program's console is
  //    pointed at standard error.
  std::FILE* out = fdopen(dup(STDOUT_FILENO), "w");
  if (out == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
    Fail(74, "cannot write the report");

  // 2. The node, as the configuration names it.
  const Config cfg = ReadConfigOnly(o);
  const std::string netmail = Locate(cfg.NetMailDir, "NetMail");
  Locate(cfg.OutboundDir, "OutBound");

  // 3. The stored messages, then the outbound directories, written as read.
  std::vector<StatusMsg> msgs;
  ReadStoredMsgs(cfg.NetMailDir, o.from, &msgs);
  StatusReport report{out, o.json};
  PrintMsgs(&report, std::string(cfg.NetMailDir.view()), netmail, msgs);
  ReportOutbounds(cfg, &report);
  PrintEnd(&report);
  if (std::fflush(out) != 0 || std::ferror(out))
    Fail(74, "cannot write the report");
  return 0;
}
