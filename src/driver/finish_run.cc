// The end of a completed run: the D'Bridge rescan semaphore, then the
// elapsed time, then exit code 0.
#include "driver/finish_run.h"

#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/failure_record.h"
#include "platform/files/block_file.h"
#include "platform/run/console.h"
#include "platform/run/current_dir.h"
#include "platform/run/diagnostic.h"
#include "platform/run/exit_status.h"
#include "platform/run/run_control.h"
#include "platform/run/run_error.h"
#include "platform/run/run_log.h"
#include "text/text_utils.h"

namespace {

constexpr int32_t kSecondsPerDay = 86400;

// Not a stop: the mail is made, only D'Bridge will not notice it at once.
void WarnNoSemaphore() {
  WriteEmptyLine();
  WriteLine("*** WARNING:  D'Bridge directory does not exist.");
  WriteLine("              DBRIDGE.RSN could not be created.");
  WriteEmptyLine();
}

// D'Bridge rescans its mail when it finds DBRIDGE.RSN in its directory. The
// file carries no data: an existing one is cut back to zero bytes, unless it
// has a second name, which then keeps its contents.
void LeaveRescanSemaphore(const DirText& dbridge_dir) {
  if (!FileExists(dbridge_dir)) {
    WarnNoSemaphore();
    ReportLookedFor("D'Bridge directory", dbridge_dir);
    return;
  }
  WriteProgressLine("Creating DBRIDGE.RSN...");
  WriteEmptyLine();
  Text path = dbridge_dir;
  path.Append("\\DBRIDGE.RSN");
  BlockFile f;
  bool kept = false;
  int err = BlockCreateUnshared(path, &f, &kept);
  if (err != kDosOk && BlockNameIsLink(path)) {
    // A link planted in a directory others may write is never followed,
    // and it is no reason to end a run whose mail is made: the semaphore
    // is passed over as when its directory is missing, and standard error
    // says what is there.
    WarnNoSemaphore();
    WriteDiagnostic(HostFailureLine(LastHostFailure()) + "; it is left alone");
    return;
  }
  if (err != kDosOk)
    RunError(err, kSiteRunSemaphoreCreate);
  if (kept)
    return;  // a file with a second name, left as it is
  err = BlockClose(&f);
  if (err != kDosOk)
    RunError(err, kSiteRunSemaphoreClose);
}

}  // namespace

int32_t SecondsOfDay(const DosTime& t) {
  return t.Hour * 3600 + t.Minute * 60 + t.Second;
}

int32_t ElapsedSeconds(int32_t start, int32_t end) {
  return end >= start ? end - start : end + kSecondsPerDay - start;
}

std::string RunSummaryLine(const RunSummary& summary, int32_t elapsed_seconds) {
  return "Summary: messages made " + std::to_string(summary.MsgsMade) + ", duplicates " +
         std::to_string(summary.Duplicates) + ", flow files converted " +
         std::to_string(summary.FlowFilesConverted) + ", passed over " +
         std::to_string(summary.FlowFilesPassedOver) + ", bundles cut " +
         std::to_string(summary.BundlesCut) + ", elapsed " +
         std::to_string(elapsed_seconds) + " s";
}

void FinishRun(const Config& cfg, int32_t start_seconds, const RunSummary& summary) {
  if (cfg.DBridgeEnabled)
    LeaveRescanSemaphore(cfg.DBridgeDir);

  DosTime now;
  GetTime(&now);
  int32_t elapsed = ElapsedSeconds(start_seconds, SecondsOfDay(now));
  Text line("Elapsed Time... ");
  line.Append(IntToStr(elapsed));
  line.Append(" Second(s)");
  WriteEmptyLine();
  WriteProgressLine(line.view());
  WriteEmptyLine();

  // The console may go nowhere (cron, a unit): what was left for the sysop
  // is said where cron's mail and the journal see it.
  int status = 0;
  if (summary.FlowFilesPassedOver > 0) {
    status = StrictExitStatus() ? kPassedOverStatus : 0;
    std::string passed =
        "the run passed over " + std::to_string(summary.FlowFilesPassedOver) +
        (summary.FlowFilesPassedOver == 1 ? " flow file" : " flow files");
    if (status != 0)
      passed += ", exit status " + std::to_string(status);
    WriteDiagnostic(passed);
  }
  RunLogEndWith([line = RunSummaryLine(summary, elapsed)] { return line; });
  EndRun(status);
}
