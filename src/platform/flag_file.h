// Busy flags as the host holds them: read safely whatever another program
// (or an attacker) has put under the name, named in the letter case of the
// file they guard, and claimed by exactly one of two runs.
//
// Calling sequence for a flag that exists:
//
//   FlagFile flag;
//   switch (FlagOpen(path, &flag)) { ... }  // kFileNotFound: gone again;
//                                           // kAccessDenied: no regular file
//   ... judge flag.head, flag.head_size, flag.age_seconds ...
//   if stale: FlagClaim(path, &flag) == kDosOk -> EraseFile(path), then make
//             our own flag with the exclusive create
//   FlagClose(&flag);
//
// FlagOpen never follows a link, never blocks (a FIFO, a device) and reads
// no more than the first kFlagHeadBytes bytes (a huge file). FlagClaim locks
// the open flag (flock) without waiting and then checks that the name still
// holds that very file: of two runs that judge one stale flag at once, only
// one gets the lock while the file is still under its name, and the other
// finds it held or gone. The host drops the lock when the flag is closed or
// the process ends, so a claim never outlives its run.
#ifndef DOVRAKE_PLATFORM_FLAG_FILE_H_
#define DOVRAKE_PLATFORM_FLAG_FILE_H_

#include <cstddef>
#include <cstdint>

#include "text/text.h"

constexpr std::size_t kFlagHeadBytes = 256;

struct FlagFile {
  int fd = -1;
  uint64_t dev = 0;
  uint64_t ino = 0;
  int32_t age_seconds = 0;  // since the flag was last modified
  char head[kFlagHeadBytes];
  std::size_t head_size = 0;
};

// DOS error number: kFileNotFound when no entry has the name.
int FlagOpen(const Text& path, FlagFile* flag);
// kDosOk: the open flag is locked by us and still under its name. Otherwise
// kAccessDenied (another run has locked it) or kFileNotFound (the name no
// longer holds it).
int FlagClaim(const Text& path, FlagFile* flag);
void FlagClose(FlagFile* flag);

// The path of name (a file name without directory) beside path, with each
// letter in lower case where the letter at the same place of the host name
// of path is lower case: 0068003a.hlo gets 0068003a.bsy, 0068003A.flo gets
// 0068003A.bsy. The name as given when path names nothing.
Text NameInCaseOf(const Text& path, const Text& name);

#endif  // DOVRAKE_PLATFORM_FLAG_FILE_H_
