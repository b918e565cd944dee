// Busy flags as the host holds them, in the outbound directory held open
// (shared_dir.h): read safely whatever another program (or an attacker) has
// put under the name, named in the letter case of the file they guard, and
// claimed by exactly one of two runs.
//
// Calling sequence for a flag that exists:
//
//   FlagFile flag;
//   switch (FlagOpenIn(dir, name, &flag)) { ... }  // kFileNotFound: gone
//                                     // again; kAccessDenied: no regular file
//   ... judge flag.head, flag.head_size, flag.age_seconds, flag.before_boot ...
//   if stale: FlagClaimIn(dir, &flag) == kDosOk -> FlagEraseIn(&dir, &flag),
//             then make our own flag with the exclusive create
//   FlagClose(&flag);
//
// FlagOpenIn finds the flag in any letter case, never follows a link, never
// blocks (a FIFO, a device) and reads no more than the first kFlagHeadBytes
// bytes (a huge file). FlagClaimIn locks the open flag (flock) without
// waiting and then checks that the name still holds that very file: of two
// runs that judge one stale flag at once, only one gets the lock while the
// file is still under its name, and the other finds it held or gone. The
// host drops the lock when the flag is closed or the process ends, so a claim
// never outlives its run.
#ifndef DOVRAKE_PLATFORM_FILES_FLAG_FILE_H_
#define DOVRAKE_PLATFORM_FILES_FLAG_FILE_H_

#include <cstddef>
#include <cstdint>

#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"
#include "text/text.h"

constexpr std::size_t kFlagHeadBytes = 256;

struct FlagFile {
  SharedName name;  // the entry opened
  int fd = -1;
  uint64_t dev = 0;
  uint64_t ino = 0;
  uint32_t mode = 0;  // as FlagClaimIn saw it under its name
  // Since the flag was last modified; below 0 for a flag dated ahead of the
  // clock.
  int32_t age_seconds = 0;
  // Last modified before the host last started (by more than a minute, so
  // that a clock set forward soon after the start misjudges no flag of
  // this boot): no process that runs now can have written it.
  bool before_boot = false;
  char head[kFlagHeadBytes];
  std::size_t head_size = 0;
};

// DOS error number: kFileNotFound when no entry of dir has the name.
int FlagOpenIn(const NewFileDir& dir, const Text& name, FlagFile* flag);
// kDosOk: the open flag is locked by us and still under its name. Otherwise
// kAccessDenied (another run has locked it) or kFileNotFound (the name no
// longer holds it).
int FlagClaimIn(const NewFileDir& dir, FlagFile* flag);
// Erases the claimed flag, whatever its mode bits (a flag's mode says nothing
// of its owner's life: ifcico makes them 0444); kAccessDenied where the host
// refuses (another user's flag in a sticky directory).
int FlagEraseIn(NewFileDir* dir, const FlagFile& flag);
void FlagClose(FlagFile* flag);

// name (a file name) with each letter in lower case where the letter at the
// same place of the host name of neighbour is lower case: beside 0068003a.hlo
// 0068003A.BSY becomes 0068003a.bsy, beside 0068003A.flo 0068003A.bsy.
Text NameInCaseOf(const SharedName& neighbour, const Text& name);

#endif  // DOVRAKE_PLATFORM_FILES_FLAG_FILE_H_
