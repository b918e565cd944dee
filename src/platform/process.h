// What the busy flags of other programs need from the host: an exclusive
// create, the age of a file, and whether a process id still runs.
#ifndef DOVRAKE_PLATFORM_PROCESS_H_
#define DOVRAKE_PLATFORM_PROCESS_H_

#include <cstdint>

#include "platform/block_file.h"
#include "text/text.h"

// Creates path only if no entry of that name (in any case) exists: kFileExists
// otherwise. Never follows a symbolic link.
int BlockCreateExclusive(const Text& path, BlockFile* f);

uint32_t CurrentProcessId();
bool ProcessIsRunning(uint32_t pid);
// Seconds since the file was last modified.
int FileAgeSeconds(const Text& path, int32_t* seconds);

#endif  // DOVRAKE_PLATFORM_PROCESS_H_
