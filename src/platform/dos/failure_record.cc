// The one record of the last failed host call.
#include "platform/dos/failure_record.h"

#include "platform/dos/dos_error.h"

namespace {

// Keeps a single failure for the process: each note replaces the one before, and a reference from
// LastHostFailure shows the newer one.
HostFailure g_failure;

}  // namespace

void NoteHostFailure(const HostFailure& failure) {
  g_failure = failure;
}

const HostFailure& LastHostFailure() {
  return g_failure;
}

std::string HostFailureLine(const HostFailure& f) {
  std::string line = f.op;
  if (!f.dos_path.empty()) {
    line += ' ';
    line += f.dos_path;
  }
  // The host path takes brackets only after a DOS path; alone it stands bare.
  if (!f.host_path.empty())
    line +=
        (f.dos_path.empty() ? " " : " (") + f.host_path + (f.dos_path.empty() ? "" : ")");
  line += ": ";
  line += f.reason;
  return line;
}

bool HostFailureGave(int code) {
  return g_failure.code != 0 && (g_failure.code == code || code == kFileNotOpen);
}
