// The run-time error report.
#include "platform/run/run_error.h"

#include <cstdio>

#include "platform/dos/failure_record.h"
#include "platform/run/console.h"
#include "platform/run/diagnostic.h"
#include "platform/run/run_control.h"

void RunError(int code, uint32_t site) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", code % 1000,
                static_cast<unsigned>(site >> 16), static_cast<unsigned>(site & 0xFFFF));
  WriteLine(line);
  // What the host said, on standard error: the console line is the DOS one.
  if (HostFailureGave(code))
    WriteDiagnostic(HostFailureLine(LastHostFailure()));
  EndRun(code);
}
