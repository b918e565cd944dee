// The run-time error report, the end of a run for a failure that no caller
// handles.
//
// RunError(code, site) writes "Runtime error NNN at SSSS:OOOO." (NNN the
// code in three decimal digits, SSSS:OOOO the site in upper-case
// hexadecimal), then on standard error the line of the host call that failed
// with code (host_failure.h), and ends the run with code
// as its exit code, through EndRun.
// site is a constant of code_sites.h.
#ifndef DOVRAKE_PLATFORM_RUN_RUN_ERROR_H_
#define DOVRAKE_PLATFORM_RUN_RUN_ERROR_H_

#include <cstdint>

#include "platform/run/code_sites.h"

[[noreturn]] void RunError(int code, uint32_t site);

#endif  // DOVRAKE_PLATFORM_RUN_RUN_ERROR_H_
