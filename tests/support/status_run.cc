// Running dovrake-status in the tests; see status_run.h.
#include "support/status_run.h"

#include <gtest/gtest.h>

// Starts the status tool on a temporary drive, directly or through a shell that sets a limit
// first, and checks report text by searching forward from one expected part to the next.
RunResult RunStatus(const TempDrive& d, const std::vector<std::string>& args,
                    const std::string& limit) {
  RunOptions o;
  o.binary = DOVRAKE_STATUS_BINARY;
  if (limit.empty())
    return RunDovrake(d, args, o);
  // The shell gets the binary as $0 and the arguments as "$@", so it does not split or expand them
  // again; && keeps the tool from running when the limit fails.
  std::vector<std::string> all = {"-c", limit + " && exec \"$0\" \"$@\"",
                                  DOVRAKE_STATUS_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  o.binary = "/bin/sh";
  return RunDovrake(d, all, o);
}

void ExpectInOrder(const std::string& out, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    const std::size_t found = out.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << "\nin order in\n" << out;
    at = found + part.size();
  }
}
