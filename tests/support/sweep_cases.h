// What the fault and crash sweeps run: four complete runs of the program
// (a conversion of three flow files, SEND with WITH, BOMB with WITH, CLEANUP)
// with the drive each starts from and what each leaves when it completes,
// and the faults put at each system call in turn.
#ifndef DOVRAKE_TESTS_SUPPORT_SWEEP_CASES_H_
#define DOVRAKE_TESTS_SUPPORT_SWEEP_CASES_H_

#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace sweep {

struct Expected {
  std::string subject;
  int net, node;
  int zone = 0;  // 0: the node's own zone, written without INTL
};

struct Scenario {
  const char* name;
  std::vector<std::string> args;
  std::function<void(const TempDrive&)> setup;
  std::vector<Expected> messages;      // what the complete run creates
  std::vector<std::string> cut, kept;  // bundles in OUT after a complete CLEANUP
};

// The four runs, each with the drive it starts from.
std::vector<Scenario> Scenarios();

struct Fault {
  std::string call;    // the system call
  std::string action;  // what strace does at its k-th call
  // The host refuses unnamed files (its first O_TMPFILE open fails), so the
  // run names its messages and flags through hidden named temporary files.
  bool named_temp = false;
};

// Names are given by linkat, of an unnamed temporary file or, on hosts
// without unnamed files (which an EOPNOTSUPP from openat brings about for the
// rest of the run), of a named one, which renameat2 names where no link can
// be made and unlink removes afterwards. Flow files and busy flags are
// erased by unlinkat in their directory.
extern const std::vector<Fault> kFaults;

}  // namespace sweep

#endif  // DOVRAKE_TESTS_SUPPORT_SWEEP_CASES_H_
