// Hooks for the platform's own tests: start over as a fresh run would.
#ifndef DOVRAKE_PLATFORM_PLATFORM_TESTING_H_
#define DOVRAKE_PLATFORM_PLATFORM_TESTING_H_

// Drops the directory cache, the drive table and the buffered standard input.
void ResetPlatformForTesting();

#endif  // DOVRAKE_PLATFORM_PLATFORM_TESTING_H_
