// A directory that the run fills with many new files: the NetMail directory.
//
// Calling sequence: NewFileDirOpen(dir) once; then, for each file,
// NewFileDirHas to find a free name, NewFileBeginIn, BlockWrite,
// NewFileCommitIn (or NewFileAbandon); NewFileDirSync before anything that
// relies on the new names lasting, such as erasing what they were made from;
// NewFileDirClose when done (a run that ends by exit may leave it open).
// Every function returns a DOS error number, 0 for success.
//
// The directory is found once and held open. Its names are taken as the
// directory held them at NewFileDirOpen, plus every file committed into it
// since. A name that another program has made meanwhile is never replaced:
// the commit fails with kFileExists and the name counts as taken from then
// on. A name made meanwhile in another letter case than ours (643.msg for
// 643.MSG) is asked of the directory itself at each commit, so it counts as
// taken as well.
#ifndef DOVRAKE_PLATFORM_NEW_FILE_DIR_H_
#define DOVRAKE_PLATFORM_NEW_FILE_DIR_H_

#include <string>
#include <unordered_set>

#include "platform/new_file.h"
#include "text/text.h"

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
// Group commit, for many files committed together: after the last write of
// each, NewFileStartWriteBack; then NewFileAwaitWriteBack of each; then
// NewFileFlushIn of each (name: the name it is to get, for the report of a
// failure), which waits until it is on disk; then NewFileCommitIn of each,
// which needs no further flush. The disk then writes the batch at once
// rather than one file after the other. The first two are hints only.
void NewFileStartWriteBack(const NewFile& nf);
void NewFileAwaitWriteBack(const NewFile& nf);
int NewFileFlushIn(NewFileDir* d, NewFile* nf, const Text& name);
int NewFileDirSync(NewFileDir* d);
void NewFileDirClose(NewFileDir* d);

// For the files that shared_dir.h makes and erases in d through its
// descriptor (the busy flags of an outbound directory): whether an entry
// spelt otherwise than host_name but equal to it ignoring case is there now
// (the link that names the file refuses the very spelling), and each name
// made or erased, so that d's names stay what the directory holds.
bool NewFileDirTwinNow(NewFileDir* d, const std::string& host_name);
void NewFileDirNoteAdded(NewFileDir* d, const std::string& host_name);
void NewFileDirNoteRemoved(NewFileDir* d, const std::string& host_name);

#endif  // DOVRAKE_PLATFORM_NEW_FILE_DIR_H_
