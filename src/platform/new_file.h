// New files that appear under their name only when complete, and the
// directories a run fills with them.
//
// Every function returns a DOS error number, 0 for success.
#ifndef DOVRAKE_PLATFORM_NEW_FILE_H_
#define DOVRAKE_PLATFORM_NEW_FILE_H_

#include <string>
#include <unordered_set>

#include "platform/block_file.h"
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
// The temporary file has no name where the host allows that (O_TMPFILE);
// elsewhere its name begins with "." and is no 8.3 name, so no wildcard
// search ever finds it.
struct NewFile {
  BlockFile file;
  char host_temp[4096] = {};
};
int NewFileBegin(const Text& dir, NewFile* nf);
int NewFileCommit(NewFile* nf, const Text& path);
// The same for a file that the run owns for a while (a busy flag): once
// named, it is removed by every way out of the run, as EraseOnExit(path)
// would have it, until EraseFile removes it or KeepOnExit keeps it. Hold
// Ctrl-Break back around the call, so that no break comes between the two.
int NewFileCommitErasedOnExit(NewFile* nf, const Text& path);
void NewFileAbandon(NewFile* nf);

// Flushes a directory's entries to disk, so names made or removed in it last.
int SyncDirectory(const Text& dir);

// A directory that the run fills with many new files: the NetMail directory.
//
// Calling sequence: NewFileDirOpen(dir) once; then, for each file,
// NewFileDirHas to find a free name, NewFileBeginIn, BlockWrite,
// NewFileCommitIn (or NewFileAbandon); NewFileDirSync before anything that
// relies on the new names lasting, such as erasing what they were made from;
// NewFileDirClose when done (a run that ends by exit may leave it open).
//
// The directory is found once and held open. Its names are taken as the
// directory held them when they were last read, plus every file committed
// into it since, so that finding a free name and committing a file cost no
// look at the directory whatever its size. The run assumes that no other
// program adds messages meanwhile, but never relies on it for safety: a name
// that another program has made is never replaced, since the commit fails
// with kFileExists and the name counts as taken from then on. (Only a name
// made meanwhile in another letter case than ours goes unseen until the
// names are read again: by NewFileDirOpen, that is by the next run.)
struct NewFileDir {
  Text dos;                               // as given to NewFileDirOpen
  std::string host;                       // the host directory found
  int fd = -1;                            // held open for the whole run; -1: not found
  bool lower_case = false;                // DOVRAKE_NAME_CASE=lower, read at the open
  std::unordered_set<std::string> taken;  // every name there, upper-cased
};
int NewFileDirOpen(const Text& dir, NewFileDir* d);
// True when an entry of that name, in any case, is there (or a device name).
bool NewFileDirHas(const NewFileDir& d, const Text& name);
int NewFileBeginIn(NewFileDir* d, NewFile* nf);
// As NewFileCommit for path = the directory, "\" and name.
int NewFileCommitIn(NewFileDir* d, NewFile* nf, const Text& name);
int NewFileDirSync(NewFileDir* d);
void NewFileDirClose(NewFileDir* d);

#endif  // DOVRAKE_PLATFORM_NEW_FILE_H_
