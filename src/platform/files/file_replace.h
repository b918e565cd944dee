// A new version of an existing file, put in its place in one step, so that
// the name holds either the old contents or the complete new ones, whatever
// happens meanwhile: a flow file left with the lines that cannot be sent.
//
// Calling sequence: ReplaceBeginIn(dir, name) gives a hidden, empty file
// beside the entry name of the directory held open (shared_dir.h); BlockWrite
// fills it; ReplaceFlush(like) gives it the owner, group and permissions of
// like (the file it replaces, as NamedFileIdIn showed it) and flushes it;
// the caller checks that the name still holds what it read; ReplaceCommit
// renames it over name (closing it), then flushes the directory, or
// ReplaceAbandon closes and removes it. All go through the directory's
// descriptor, so the file replaced is the one in the directory the run works
// in, wherever that has gone. The hidden file is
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
#include "platform/files/shared_file.h"

struct ReplaceFile {
  BlockFile file;
  int dir_fd = -1;
  std::string dir;     // the host directory, for the listing kept of it
  std::string temp;    // host name of the hidden file
  std::string target;  // host name of the file it replaces
  bool flushed = false;
};

int ReplaceBeginIn(const NewFileDir& dir, const SharedName& name, ReplaceFile* r);
// The owner is given where the run may set it (root); otherwise the group,
// where the run belongs to it, and the permission bits (set-id bits never).
// *kept_access is false when the group or the permissions could not be
// given; the file is flushed all the same.
int ReplaceFlush(ReplaceFile* r, const FileId& like, bool* kept_access);
// Flushes the file first when ReplaceFlush has not.
int ReplaceCommit(ReplaceFile* r);
void ReplaceAbandon(ReplaceFile* r);

#endif  // DOVRAKE_PLATFORM_FILES_FILE_REPLACE_H_
