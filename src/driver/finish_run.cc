// The end of a completed run: the D'Bridge rescan semaphore, then the
// elapsed time, then exit code 0.
#include "driver/finish_run.h"

#include "config/config.h"
#include "driver/run_state.h"
#include "platform/block_file.h"
#include "platform/console.h"
#include "platform/diagnostic.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/run_control.h"
#include "text/text_utils.h"

namespace {

constexpr uint32_t kSiteCreateSemaphore = CodeSite(0x1300, 0x0041);
constexpr uint32_t kSiteCloseSemaphore = CodeSite(0x1300, 0x0057);
constexpr int32_t kSecondsPerDay = 86400;

// D'Bridge rescans its mail when it finds DBRIDGE.RSN in its directory. The
// file carries no data: an existing one is cut back to zero bytes.
void LeaveRescanSemaphore() {
  if (!FileExists(g_config.DBridgeDir)) {
    // Not a stop: the mail is made, only D'Bridge will not notice it at once.
    WriteEmptyLine();
    WriteLine("*** WARNING:  D'Bridge directory does not exist.");
    WriteLine("              DBRIDGE.RSN could not be created.");
    WriteEmptyLine();
    ReportLookedFor("D'Bridge directory", g_config.DBridgeDir);
    return;
  }
  WriteLine("Creating DBRIDGE.RSN...");
  WriteEmptyLine();
  Text path = g_config.DBridgeDir;
  path.Append("\\DBRIDGE.RSN");
  BlockFile f;
  int err = BlockCreate(path, &f);
  if (err != kDosOk)
    RunError(err, kSiteCreateSemaphore);
  err = BlockClose(&f);
  if (err != kDosOk)
    RunError(err, kSiteCloseSemaphore);
}

}  // namespace

int32_t SecondsOfDay(const DosTime& t) {
  return t.Hour * 3600 + t.Minute * 60 + t.Second;
}

int32_t ElapsedSeconds(int32_t start, int32_t end) {
  return end >= start ? end - start : end + kSecondsPerDay - start;
}

void FinishRun() {
  if (g_config.DBridgeEnabled)
    LeaveRescanSemaphore();

  DosTime now;
  GetTime(&now);
  int32_t elapsed = ElapsedSeconds(g_run.StartSeconds, SecondsOfDay(now));
  Text line("Elapsed Time... ");
  line.Append(IntToStr(elapsed));
  line.Append(" Second(s)");
  WriteEmptyLine();
  WriteLine(line.view());
  WriteEmptyLine();
  EndRun(0);
}
