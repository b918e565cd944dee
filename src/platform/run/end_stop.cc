// A stop's line on standard error and its exit status.
#include "platform/run/end_stop.h"

#include <string>

#include "platform/run/diagnostic.h"
#include "platform/run/run_control.h"

void EndStop(StopKind kind) {
  // The console lines may go nowhere (cron, a unit); this one says on
  // standard error that the run did not complete, and why.
  std::string line = "the run stopped: ";
  line += StopKindText(kind);
  const int status = StrictExitStatus() ? StrictStopStatus(kind) : 0;
  if (status != 0)
    line += ", exit status " + std::to_string(status);
  WriteDiagnostic(line);
  EndRun(status);
}
