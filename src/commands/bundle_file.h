// The only two operations on the contents of an ARCmail bundle: its size, and
// cutting it to zero bytes in place.
//
// Calling sequence (CLEANUP, once per bundle that no unsent message attaches):
// FileSizeOf(dir, name); when that is greater than 0, TruncateFile(dir, name);
// dir is the outbound directory held open, name the bundle's entry there.
//
// Both open the bundle through the directory held, for reading and writing,
// and only when it is a regular file that is no symbolic link and has no
// second name: the outbound directory may be writable by others, and a link
// planted there under a bundle's name must never lead to a file elsewhere
// being cut. A read-only bundle, a link, a directory or a device cannot be
// opened, and is left alone without a word.
//
// Error handling: a bundle that cannot be opened is only reported through the
// result (-1, or nothing done). Once a bundle is open, a failure to size,
// truncate or close it ends the run with the run-time error report.
#ifndef DOVRAKE_COMMANDS_BUNDLE_FILE_H_
#define DOVRAKE_COMMANDS_BUNDLE_FILE_H_

#include <cstdint>

#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"

// The bundle's length in bytes; -1 when it cannot be opened.
int32_t FileSizeOf(const NewFileDir& dir, const SharedName& name);

// Cuts the bundle to length 0, keeping it under its name. Does nothing when
// it cannot be opened; never creates a file.
void TruncateFile(const NewFileDir& dir, const SharedName& name);

#endif  // DOVRAKE_COMMANDS_BUNDLE_FILE_H_
