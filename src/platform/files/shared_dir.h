// The files that other programs share with the run in a directory the run
// holds open (new_file_dir.h): the flow files and busy flags of an outbound
// directory, found, read, checked, made and erased through the directory's
// descriptor, never by its path. A directory renamed or moved while the run
// works in it is worked on where it went; nothing is made, read or erased in
// a directory that has taken its place.
//
// Calling sequence:
//
//   NewFileDir dir;
//   NewFileDirOpen(dos_dir, &dir);        // kPathNotFound: no such directory
//   std::vector<std::string> hosts;
//   ListSharedNames(dir, "*.?LO", &hosts);  // what the directory holds now
//   for each host name: SharedName name = SharedNameOfHost(host);
//     TextOpenRegularIn(dir, name, &file, &opened) ... read it
//     NamedFileIdIn(dir, name, &named)      // what the name holds now
//     EraseSharedFile(&dir, name, named)    // erased where it was read
//   A file the run owns for a while (a busy flag), complete or not at all:
//     NewFileBeginIn(&dir, &nf); BlockWrite(&nf.file, ...);
//     HoldBreak(); CommitOwnedFile(&dir, &nf, name); ReleaseBreak();
//     ... EraseOwnedFile(&dir, name)
//   NewFileDirClose(&dir);                // the directory, when done
//
// The names and erases cost no look at the directory: the listing kept of
// it (dir_listing.h) is dropped at the first change made here, and the next
// ListSharedNames reads the directory again, once.
//
// Every function returns a DOS error number, 0 for success: kFileNotFound
// when the name holds nothing, kAccessDenied for what the layer refuses.
#ifndef DOVRAKE_PLATFORM_FILES_SHARED_DIR_H_
#define DOVRAKE_PLATFORM_FILES_SHARED_DIR_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dir_search.h"
#include "platform/files/block_file.h"
#include "platform/files/new_file_dir.h"
#include "platform/files/shared_file.h"
#include "platform/files/text_file.h"
#include "text/text.h"

// An entry of the directory: its name as a DOS search shows it, and as the
// host spells it.
struct SharedName {
  Text dos;
  std::string host;
};

// The host names of the entries of dir that a search for pattern (a name
// or a wildcard pattern, ordinary files only, and with mask kAttrSystem
// FIFOs, sockets and devices too) finds, in the order of the search: one
// look at the directory, and a read of it when it has changed since it was
// last read. kDosOk, or the error that kept the directory from being read
// (the names found before it are given).
int ListSharedNames(const NewFileDir& dir, const Text& pattern,
                    std::vector<std::string>* hosts, uint8_t mask = 0);
// The same for the directories of dir, links to directories among them
// (which NewFileDirOpenBelow refuses).
void ListSharedDirNames(const NewFileDir& dir, const Text& pattern,
                        std::vector<std::string>* hosts);
// The entry listed as host, with its name as a search shows it.
SharedName SharedNameOfHost(std::string_view host);
// The entry of dir whose name equals dos ignoring case, as above; false when
// there is none.
bool SharedNameOf(const NewFileDir& dir, const Text& dos, SharedName* name);
// The host name that a file the run makes in dir under the name dos gets
// (DOVRAKE_NAME_CASE).
std::string OwnedHostName(const NewFileDir& dir, const Text& dos);

// TextOpenRegular for the entry name of dir; *opened tells which file it is
// (its size as opened, nothing consumed). The file is read with
// short_read_ends, since the reader looks at its size afterwards.
int TextOpenRegularIn(const NewFileDir& dir, const SharedName& name, TextFile* f,
                      FileId* opened);
// BlockOpenRegular for the entry name of dir: a regular file that is no
// link, not read-only and has no second name, for reading and writing.
int BlockOpenRegularIn(const NewFileDir& dir, const SharedName& name, BlockFile* f);
// The regular file name of dir, opened to append to it, never through a
// link: kFileNotFound when there is none, kAccessDenied when it is no
// regular file or is read-only. BlockWrite appends; BlockAppendDone flushes
// it to disk and closes it.
int BlockOpenAppendIn(const NewFileDir& dir, const SharedName& name, BlockFile* f);
int BlockAppendDone(BlockFile* f);
// Which file the entry name of dir is now, not following a link at it:
// kFileNotFound when there is none.
int NamedFileIdIn(const NewFileDir& dir, const SharedName& name, FileId* id);
// Erases the entry name, which named showed just before (NamedFileIdIn): a
// directory or a read-only file stays (kAccessDenied), a link goes.
int EraseSharedFile(NewFileDir* dir, const SharedName& name, const FileId& named);

// Whether EraseSharedFile could erase the entry name, which is the file id
// (as opened), now: kDosOk, or kAccessDenied, noted with its reason (a
// read-only file; a directory the run may not change, or one on a read-only
// file system). Erases nothing, so a file that cannot be erased can be left
// before anything is made of it; what only the erase can find (another
// user's file in a sticky directory) it finds then.
int SharedFileErasableIn(const NewFileDir& dir, const SharedName& name, const FileId& id);

// NewFileCommitErasedOnExit for name in dir: kFileExists when an entry of
// that name in any case is there. Hold Ctrl-Break back around it.
int CommitOwnedFile(NewFileDir* dir, NewFile* nf, const Text& name);
// Removes a file that CommitOwnedFile made (kFileNotFound: gone already) and
// takes it off the files that the end of the run removes.
int EraseOwnedFile(NewFileDir* dir, const Text& name);

#endif  // DOVRAKE_PLATFORM_FILES_SHARED_DIR_H_
