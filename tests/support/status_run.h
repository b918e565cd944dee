// dovrake-status in the tests: a run of the real tool on a temporary drive,
// and the check that a report holds given parts in a given order.
#ifndef DOVRAKE_TESTS_SUPPORT_STATUS_RUN_H_
#define DOVRAKE_TESTS_SUPPORT_STATUS_RUN_H_

#include <string>
#include <vector>

#include "support/e2e.h"

// RunDovrake with the status tool as the binary. With limit (a shell
// command such as "ulimit -v 262144") the tool runs through /bin/sh, which
// sets it first.
RunResult RunStatus(const TempDrive& d, const std::vector<std::string>& args,
                    const std::string& limit = "");

// Fails the test unless each of parts is in out, each after the one before.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& parts);

#endif  // DOVRAKE_TESTS_SUPPORT_STATUS_RUN_H_
