// Process services (placeholder).
#include "platform/process.h"

#include "platform/dos_error.h"

int BlockCreateExclusive(const Text&, BlockFile*) {
  return kAccessDenied;
}
uint32_t CurrentProcessId() {
  return 1;
}
bool ProcessIsRunning(uint32_t) {
  return false;
}
int FileAgeSeconds(const Text&, int32_t* seconds) {
  *seconds = 0;
  return kFileNotFound;
}
