// The run-time error report.
#include "platform/run/run_error.h"

#include <cstdio>

#include "platform/run/console.h"
#include "platform/run/host_failure.h"
#include "platform/run/run_control.h"

void RunError(int code, uint32_t site) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", code % 1000,
                static_cast<unsigned>(site >> 16), static_cast<unsigned>(site & 0xFFFF));
  WriteLine(line);
  ReportHostFailure(code);
  EndRun(code);
}
