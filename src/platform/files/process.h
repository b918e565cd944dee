// What judging the busy flag of another program needs from the host: the age
// of a file, and whether a process id still runs.
#ifndef DOVRAKE_PLATFORM_FILES_PROCESS_H_
#define DOVRAKE_PLATFORM_FILES_PROCESS_H_

#include <cstdint>

#include "text/text.h"

uint32_t CurrentProcessId();
bool ProcessIsRunning(uint32_t pid);
// Seconds since the file was last modified.
int FileAgeSeconds(const Text& path, int32_t* seconds);

#endif  // DOVRAKE_PLATFORM_FILES_PROCESS_H_
