// Start and end of a run (placeholder until the host layer is in).
#include "platform/run_control.h"

#include <cstdlib>

#include "platform/dos_error.h"

void InitPlatform(int, char**) {}
void EndRun(int exit_code) {
  std::exit(exit_code);
}
int ParamCount() {
  return 0;
}
Text ParamStr(int) {
  return Text();
}
void EraseOnExit(const Text&) {}
void KeepOnExit(const Text&) {}
void RunError(int code, uint32_t) {
  std::exit(code);
}
