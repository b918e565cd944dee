// What the CLEANUP tests share: the attributes of a bundle's message, the
// bytes of a bundle, a CLEANUP run and the console of one that completes.
#ifndef DOVRAKE_TESTS_SUPPORT_CLEANUP_RUN_H_
#define DOVRAKE_TESTS_SUPPORT_CLEANUP_RUN_H_

#include <string>
#include <vector>

#include "support/e2e.h"

constexpr unsigned kUnsent = 0x0591;  // what the conversion writes for a bundle
constexpr unsigned kSent = 0x0591 | 0x0008;
inline const std::string kData = "ARCmail bundle bytes";

RunResult RunCleanup(const TempDrive& d);

// The whole output of a completed run that cuts the given DOS paths in order.
std::string CleanupOutput(const std::vector<std::string>& truncated);

// The size of the file rel of the drive, in decimal.
std::string HostSize(const TempDrive& d, const std::string& rel);

#endif  // DOVRAKE_TESTS_SUPPORT_CLEANUP_RUN_H_
