// A directory that the run fills with many new files: the NetMail directory.
//
// Calling sequence: NewFileDirOpen(dir) once; then, for each file,
// NewFileDirHas to find a free name, NewFileBeginIn, BlockWrite,
// NewFileCommitIn (or NewFileAbandon); NewFileDirSync before anything that
// relies on the new names lasting, such as erasing what they were made from;
// NewFileDirClose when done (a run that ends by exit may leave it open).
// Every function returns a DOS error number, 0 for success.
//
// The directory is found once and held open, and its names are watched
// (watched_names.h): those it held at NewFileDirOpen, changed by every file
// committed into it since and by what other programs have made or removed
// there. NewFileDirHas answers from the names as the last commit knew them;
// each commit brings them up to date first, so a name that another program
// has made meanwhile in any letter case (643.msg for 643.MSG) is never
// replaced nor doubled: the commit fails with kFileExists.
#ifndef DOVRAKE_PLATFORM_FILES_NEW_FILE_DIR_H_
#define DOVRAKE_PLATFORM_FILES_NEW_FILE_DIR_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/block_file.h"
#include "platform/files/new_file.h"
#include "platform/files/watched_names.h"
#include "text/text.h"

struct NewFileDir {
  Text dos;                 // as given to NewFileDirOpen
  std::string host;         // the host directory found
  int fd = -1;              // held open for the whole run; -1: not found
  bool lower_case = false;  // DOVRAKE_NAME_CASE=lower, read at the open
  bool writes_back = true;  // false on tmpfs or ramfs: no write-back hints
  // Found by its path, and so found again by it when it has gone; false for
  // one opened through its parent (NewFileDirOpenBelow).
  bool by_path = true;
  WatchedNames names;  // every name there
  // The listing generation just after the last ForgetListing of host.
  uint64_t forgotten_at = 0;
};
// Whether the names of a directory held open are read and watched: what a
// directory the run makes files in needs; kNone for one that is only
// listed and opened in (a new name there is then checked against the
// directory itself at its commit). Closing a watch costs the host some
// milliseconds.
enum class DirNames { kWatched, kNone };
int NewFileDirOpen(const Text& dir, NewFileDir* d, DirNames names = DirNames::kWatched);
// The directory that holds the entry dos names (dos itself need not be a
// directory), held as NewFileDirOpen holds one; its dos is dos without the
// last component. Its names are not watched.
int NewFileDirOpenParent(const Text& dos, NewFileDir* parent);
// The directory host_name of parent, opened through parent's descriptor and
// never through a link, so that a link another user puts in the node's tree
// leads nowhere: kAccessDenied with *link set when host_name is a link,
// kPathNotFound when it is gone or no directory. dos is its DOS path. It is
// never looked for by its path again.
int NewFileDirOpenBelow(const NewFileDir& parent, const std::string& host_name,
                        const Text& dos, NewFileDir* d, bool* link,
                        DirNames names = DirNames::kWatched);
// The host directory under which named temporary files of d are made, on a
// host without unnamed files: its host path, or, for one opened through its
// parent, the path of its descriptor (/proc/self/fd/N), so that a link put
// in its place meanwhile does not take them elsewhere (its host path where
// the host has no /proc).
std::string NewFileDirTempHost(const NewFileDir& d);
// Removes from d the hidden temporary files that killed runs left there
// (those whose process is gone), for a run that writes in d; a program that
// only reads the node does not call it.
void NewFileDirRemoveLeftTemps(NewFileDir* d);
// True when an entry of that name, in any case, was there at the last
// commit or was committed since (or it is a device name).
bool NewFileDirHas(const NewFileDir& d, const Text& name);
int NewFileBeginIn(NewFileDir* d, NewFile* nf);
// As NewFileCommit for path = the directory, "\" and name.
int NewFileCommitIn(NewFileDir* d, NewFile* nf, const Text& name);
// Group commit, for many files committed together: after the last write of
// each, NewFileStartWriteBack; then NewFileAwaitWriteBack of each; then
// NewFileFlushIn of each (name: the name it is to get, for the report of a
// failure), which waits until it is on disk; then NewFileCommitIn of each,
// which needs no further flush. The disk then writes the batch at once
// rather than one file after the other. The first two are hints only, left
// out where the file system is held in memory.
void NewFileStartWriteBack(const NewFileDir& d, const NewFile& nf);
void NewFileAwaitWriteBack(const NewFileDir& d, const NewFile& nf);
int NewFileFlushIn(NewFileDir* d, NewFile* nf, const Text& name);
int NewFileDirSync(NewFileDir* d);
void NewFileDirClose(NewFileDir* d);

// The ordinary files of d (no hidden, system or directory entry; read-only
// ones included) whose names are of the 8.3 form and match the DOS pattern
// (no directory part), from the one read of its entries at NewFileDirOpen
// and the names committed since; in no particular order, each with its host
// name. Where another spelling of a name is there too (643.msg beside
// 643.MSG), each is a match, and each opens what its DOS path names.
struct HeldMatch {
  DirText dos;  // upper-cased
  std::string host;
};
void NewFileDirMatches(const NewFileDir& d, std::string_view pattern,
                       std::vector<HeldMatch>* out);
// kDosOk when d's names were read whole at its open; else the error of a
// search that cannot read the directory (kPathNotFound where it was not
// found), noted for the run-time error report.
int NewFileDirListError(const NewFileDir& d);
// Opens a match for reading and writing, as BlockOpen of its DOS path does
// (checked) or without the look at its kind and read-only attribute
// (BlockOpenFoundUnchecked).
int NewFileDirOpenMatch(const NewFileDir& d, const HeldMatch& m, bool checked,
                        BlockFile* f);

// For the files that shared_dir.h makes and erases in d through its
// descriptor (the busy flags of an outbound directory): whether an entry
// equal to host_name ignoring case is there now (in another spelling at
// least: the link that names the file refuses the very spelling), and each
// name made or erased, so that d's names stay what the directory holds.
bool NewFileDirTwinNow(NewFileDir* d, const std::string& host_name);
void NewFileDirNoteAdded(NewFileDir* d, const std::string& host_name);
void NewFileDirNoteRemoved(NewFileDir* d, const std::string& host_name);

#endif  // DOVRAKE_PLATFORM_FILES_NEW_FILE_DIR_H_
