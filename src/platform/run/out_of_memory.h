// A run that the host cannot give the memory it asks for ends as a DOS
// program does, with the run-time error report of error 8 (not enough
// memory) and the exit cleanup, so that its busy flags and temporary files
// go with it.
//
// Calling sequence: InitPlatform calls CatchOutOfMemory once, before any
// other service allocates.
#ifndef DOVRAKE_PLATFORM_RUN_OUT_OF_MEMORY_H_
#define DOVRAKE_PLATFORM_RUN_OUT_OF_MEMORY_H_

void CatchOutOfMemory();

#endif  // DOVRAKE_PLATFORM_RUN_OUT_OF_MEMORY_H_
