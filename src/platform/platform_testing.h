// Hooks for the platform's own tests: start over as a fresh run would.
#ifndef DOVRAKE_PLATFORM_PLATFORM_TESTING_H_
#define DOVRAKE_PLATFORM_PLATFORM_TESTING_H_

// Drops the directory cache, the drive table, the buffered standard input,
// the run log (lines held or file open) and the last host failure noted.
void ResetPlatformForTesting();

#endif  // DOVRAKE_PLATFORM_PLATFORM_TESTING_H_
