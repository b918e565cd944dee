// New files that appear under their name only when complete.
//
// Every function returns a DOS error number, 0 for success.
#ifndef DOVRAKE_PLATFORM_FILES_NEW_FILE_H_
#define DOVRAKE_PLATFORM_FILES_NEW_FILE_H_

#include "platform/files/block_file.h"
#include "platform/files/temp_file.h"
#include "text/text.h"

// A new file that no search can see until it is complete.
//
// Calling sequence: NewFileBegin(dir) gives a hidden, empty file in dir;
// BlockWrite fills it; NewFileCommit flushes it to disk and gives it the name
// path in one step that never replaces an existing file, returning
// kFileExists when the name is taken in any case (the temporary file then
// stays open, to be committed under another name or abandoned). A successful
// commit also closes the file: do not BlockClose it afterwards.
// NewFileAbandon closes and removes it. On every way out of the run,
// Ctrl-Break included, a temporary file that was not committed is removed.
// No wildcard search ever finds the temporary file.
using NewFile = TempFile;
int NewFileBegin(const Text& dir, NewFile* nf);
int NewFileCommit(NewFile* nf, const Text& path);
// The same for a file that the run owns for a while (a busy flag): once
// named, it is removed by every way out of the run, until EraseFile removes
// it or KeepOnExit keeps it. It is not flushed to disk first: after a power
// loss it may be there empty, which its owner must take as stale. Hold Ctrl-Break back
// around the call, so that no break comes between the two.
int NewFileCommitErasedOnExit(NewFile* nf, const Text& path);
void NewFileAbandon(NewFile* nf);

// Takes path off the files that every way out of the run removes; the file
// itself is not touched.
void KeepOnExit(const Text& path);

// Flushes a directory's entries to disk, so names made or removed in it last.
int SyncDirectory(const Text& dir);

#endif  // DOVRAKE_PLATFORM_FILES_NEW_FILE_H_
