// One case of the whole-program fuzzing, made from its number alone (so any
// case can be run again): a configuration file, flow files with names and
// lines of every kind, stored messages of any length, BOMB.LST, a WITH text,
// bundles, busy flags, and a command line, each mutated at random.
#ifndef DOVRAKE_TESTS_SUPPORT_FUZZ_CASE_H_
#define DOVRAKE_TESTS_SUPPORT_FUZZ_CASE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/e2e.h"

namespace program_fuzz {

struct Case {
  std::vector<std::string> args;
  std::string stdin_bytes;
  std::vector<std::pair<std::string, std::string>> env;
  std::string description;
};

// Fills the drive and says what to run.
Case MakeCase(uint64_t number, const TempDrive& d);

// Every configuration file at the drive's root names C:\NETMAIL and C:\OUT
// as its only NetMail and outbound directories.
bool StandardDirs(const TempDrive& d);

}  // namespace program_fuzz

#endif  // DOVRAKE_TESTS_SUPPORT_FUZZ_CASE_H_
