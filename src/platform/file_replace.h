// A new version of an existing file, put in its place in one step, so that
// the name holds either the old contents or the complete new ones, whatever
// happens meanwhile.
//
// Calling sequence: ReplaceBegin(path) gives a hidden, empty file beside
// path; BlockWrite fills it; ReplaceCommit flushes it and renames it over
// path (closing it), or ReplaceAbandon closes and removes it. The hidden
// file is registered like every temporary file, so any way out of the run
// but a kill removes it; its name begins with "." and is no 8.3 name, so no
// search finds it.
//
// Every function returns a DOS error number, 0 for success.
#ifndef DOVRAKE_PLATFORM_FILE_REPLACE_H_
#define DOVRAKE_PLATFORM_FILE_REPLACE_H_

#include <string>

#include "platform/block_file.h"
#include "text/text.h"

struct ReplaceFile {
  BlockFile file;
  std::string temp;    // host path of the hidden file
  std::string target;  // host path of the file it replaces
};

int ReplaceBegin(const Text& path, ReplaceFile* r);
int ReplaceCommit(ReplaceFile* r);
void ReplaceAbandon(ReplaceFile* r);

#endif  // DOVRAKE_PLATFORM_FILE_REPLACE_H_
