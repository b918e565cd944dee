// Environment and clock (placeholder).
#include "platform/environment.h"

// Gives fixed answers whatever the host holds: empty text, time zero, 1 January 1980.
Text GetEnvVar(const Text&) {
  return Text();
}
void GetTime(DosTime* t) {
  *t = DosTime{0, 0, 0, 0};
}
void GetDate(DosDate* d) {
  *d = DosDate{1980, 1, 1};
}
