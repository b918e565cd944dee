// Busy flags: the file NNNNMMMM.BSY that a Binkley-style outbound holds
// beside a node's flow files while one program changes them, so that a
// tosser appending to a flow file and the conversion erasing it never work
// on the same node at once.
//
// Calling sequence:
//
//   switch (AcquireBusyFlag(&dir, flag_name)) {
//     case kBusyFlagHeld:
//       // another program works on the node: leave its flow files alone;
//       // there is nothing to release.
//       break;
//     case kBusyFlagStuck:
//       // a dead program's flag that cannot be removed: the same, and the
//       // sysop is told (once a run) that the flag must be removed by hand.
//     case kBusyFlagFailed:
//       // the flag cannot be made (LastHostFailure says why): the node's
//       // flow files cannot be touched safely; nothing to release.
//       break;
//     case kBusyFlagTakenOver:  // a dead program's flag, now ours
//     case kBusyFlagAcquired:
//       ... read, convert and erase the node's flow file ...
//       ReleaseBusyFlag(&dir, flag_name);
//   }
//
// The flag is made in dir, the outbound directory held open (shared_dir.h),
// beside the node's flow file. It holds the process id of its owner as one
// line (decimal digits and CR LF). It is written whole without a name and
// then given its name in one step that fails when the name is taken in any
// case: that step is the exclusive create, so of two programs that try at
// once exactly one gets the flag, and no flag of ours is ever seen without
// its process id. From then
// until ReleaseBusyFlag the flag is among the files that every end of the
// run removes (the commit that names it registers it), so the run-time error
// report, Ctrl-Break and every error stop remove it as well; only a killed
// process leaves it behind, for the next run to take over.
//
// A flag that exists is another program's, unless it is stale: it was
// last modified before the host last started, the process id it names no
// longer runs on this host, or the flag is older than kStaleBusyFlagSeconds
// (a flag without a readable process id is judged by its times alone). A
// flag dated more than kFutureBusyFlagSeconds ahead of the clock is judged
// by its process id alone, and is stale when it holds none. Its mode bits
// do not count: a stale flag of mode 0444 is taken over all the same.
// Our flag is therefore not flushed to disk: one that a power loss leaves
// empty, or without its name, blocks no node after the host starts again. Only its first
// few hundred bytes are read, without following a link and without waiting; a flag that
// is no regular file (a link, a FIFO, a device) is never judged stale. A stale flag is
// claimed (only one of two runs that judge it at once gets the claim), erased and made
// anew as ours; the other run then finds our flag, alive.
//
// The caller names the flag in the letter case of the flow file it guards
// (NameInCaseOf), so that programs that look for 01180005.bsy beside
// 01180005.flo see it.
//
// Errors: a flag that cannot be made (the outbound cannot be written, the
// flag cannot be written or named) is kBusyFlagFailed, noted for the line on
// standard error; one of ours that cannot be removed ends the run with the
// run-time error report. Nothing here prints a line.
#ifndef DOVRAKE_COMMANDS_BUSY_FLAG_H_
#define DOVRAKE_COMMANDS_BUSY_FLAG_H_

#include <cstdint>

#include "platform/files/new_file_dir.h"
#include "text/text.h"

constexpr int32_t kStaleBusyFlagSeconds = 12 * 3600;
constexpr int32_t kFutureBusyFlagSeconds = 3600;

enum BusyFlagResult {
  kBusyFlagAcquired,   // the flag did not exist; it is ours now
  kBusyFlagTakenOver,  // a stale flag was erased; the new one is ours
  kBusyFlagHeld,       // a live program holds the flag; nothing was changed
  kBusyFlagStuck,      // the flag is stale but cannot be removed; nothing changed
  kBusyFlagFailed,     // the flag cannot be made; nothing was changed
};

BusyFlagResult AcquireBusyFlag(NewFileDir* dir, const Text& flag_name);

// Removes a flag that AcquireBusyFlag gave us and drops its registration.
void ReleaseBusyFlag(NewFileDir* dir, const Text& flag_name);

// Whether a live program holds a busy flag of any node in dir: a "*.BSY"
// that is not stale by the rules above (a tosser packing a bundle, or a
// mailer sending one, holds its flag while the bundle is named nowhere
// else). *flag_name: the first such flag. Only reads; a stale flag is left
// for the conversion to take over.
bool FindHeldBusyFlag(const NewFileDir& dir, Text* flag_name);

#endif  // DOVRAKE_COMMANDS_BUSY_FLAG_H_
