// The run log: the console lines and the standard-error details of every run,
// appended to one file, each with the time and the process id, in the way
// binkd and hpt keep their logs:
//
//   + 24 Dec 08:32:11 [4711] Creating CRASH MSG attach file 12.MSG for (104/56)
//   ! 24 Dec 08:32:11 [4711] open C:\NETMAIL\12.MSG (/srv/fido/netmail/12.MSG): ...
//
// "+" marks a console line, "!" a line of standard error, "=" the line that
// ends a run (RunLogEndWith). Empty console lines are left out.
//
// Calling sequence: every line is handed to RunLogWrite as it is printed.
// Until RunLogStart the lines are held (the first kRunLogHeldLines of them),
// since the configuration that names the file is read after the first lines
// are out; RunLogStart writes them, or drops them when no file is named, and
// later lines go straight to the file. Control bytes of a line are written
// as \xNN. The file is used only when it is a regular file whose owner may
// write it (even for root), reached without a link at its name and opened
// without waiting. A file that cannot be opened or written, or is refused,
// gives one warning on standard error, and the run goes on without its log:
// the log never stops a run.
#ifndef DOVRAKE_PLATFORM_RUN_RUN_LOG_H_
#define DOVRAKE_PLATFORM_RUN_RUN_LOG_H_

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

constexpr std::size_t kRunLogHeldLines = 64;

// path: a host path (beginning with "/") or a DOS path; empty for no log.
// Only the first call counts. kDosOk, or kPathNotFound when path counts
// from the current directory and the working directory lies on no drive
// (the lines stay held; the caller ends the run, current_dir.h).
int RunLogStart(const Text& path);
void RunLogWrite(char mark, std::string_view line);

// The line that ends the log of every run that ends through EndRun (one that
// completes, stops or meets a run-time error; not one ended by a signal):
// last_line() is asked for it as the run ends, and it is written marked "=".
// The driver sets it once, with the run's counts behind it.
void RunLogEndWith(std::function<std::string()> last_line);
// Writes that line, once; EndRun calls it.
void RunLogEnd();

// One line of the log, without its line end, control bytes escaped.
std::string RunLogEntry(char mark, std::time_t when, unsigned long pid,
                        std::string_view line);

// The log as this run keeps it, one for the process. Named here only so that
// a test can start it afresh.
enum class LogState { kHolding, kOpen, kOff };
struct HeldLine {
  char mark;
  std::time_t when;
  std::string line;
};
struct RunLog {
  LogState state = LogState::kHolding;
  int fd = -1;
  std::string host;
  std::vector<HeldLine> held;
  std::function<std::string()> last_line;
};
RunLog& RunLogOfRun();

#endif  // DOVRAKE_PLATFORM_RUN_RUN_LOG_H_
