// A new version of an existing file, put in its place in one step, so that
// the name holds either the old contents or the complete new ones, whatever
// happens meanwhile: a flow file left with the lines that cannot be sent.
//
// Calling sequence: ReplaceBeginIn(dir, name) gives a hidden, empty file
// beside the entry name of the directory held open (shared_dir.h); BlockWrite
// fills it; ReplaceCommit flushes it and renames it over name (closing it),
// then flushes the directory, or ReplaceAbandon closes and removes it. Both
// go through the directory's descriptor, so the file replaced is the one in
// the directory the run works in, wherever that has gone. The hidden file is
// registered like every temporary file, so any way out of the run but a kill
// removes it; its name begins with "." and is no 8.3 name, so no search
// finds it.
//
// Every function returns a DOS error number, 0 for success.
#ifndef DOVRAKE_PLATFORM_FILES_FILE_REPLACE_H_
#define DOVRAKE_PLATFORM_FILES_FILE_REPLACE_H_

#include <string>

#include "platform/files/block_file.h"
#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"

struct ReplaceFile {
  BlockFile file;
  int dir_fd = -1;
  std::string dir;     // the host directory, for the listing kept of it
  std::string temp;    // host name of the hidden file
  std::string target;  // host name of the file it replaces
};

int ReplaceBeginIn(const NewFileDir& dir, const SharedName& name, ReplaceFile* r);
int ReplaceCommit(ReplaceFile* r);
void ReplaceAbandon(ReplaceFile* r);

#endif  // DOVRAKE_PLATFORM_FILES_FILE_REPLACE_H_
