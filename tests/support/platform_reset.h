// Starting the platform layer over in the test process, as a fresh run
// would find it.
#ifndef DOVRAKE_TESTS_SUPPORT_PLATFORM_RESET_H_
#define DOVRAKE_TESTS_SUPPORT_PLATFORM_RESET_H_

// Drops the listing cache, the remembered directories, the buffered standard
// input, the run log (closed, and holding lines again), the last host
// failure noted, what was learnt of unnamed files, the NetMail lock, the
// files registered for the way out (left where they are) and a held break,
// and sets the drives, the case of new names and the exit
// status up again from the environment's settings (ReadSettings), so a test
// that changes a DOVRAKE_ variable calls it after the change.
void ResetPlatformForTesting();

#endif  // DOVRAKE_TESTS_SUPPORT_PLATFORM_RESET_H_
