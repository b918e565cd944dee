// Files of 1-byte records: opened for reading and writing, created, read and
// written by exact counts, sized, closed, erased.
//
// Every function returns a DOS error number, 0 for success. The read-only
// attribute (no owner-write bit) is enforced here whoever runs the program:
// a read-only file cannot be opened, erased or re-created (error 5). Creating
// never follows a symbolic link at the last component.
#ifndef DOVRAKE_PLATFORM_FILES_BLOCK_FILE_H_
#define DOVRAKE_PLATFORM_FILES_BLOCK_FILE_H_

#include <cstddef>
#include <cstdint>

#include "platform/dos/dir_search.h"
#include "text/text.h"

struct BlockFile {
  int fd = -1;
};

// An existing file, for reading and writing.
int BlockOpen(const Text& path, BlockFile* f);
// The same, but only a regular file that is no symbolic link at the last
// component and has no other name (no hard link); anything else cannot be
// opened (error 5).
int BlockOpenRegular(const Text& path, BlockFile* f);
// The same as BlockOpen(path) for path = the search's directory, "\" and
// the name that DirSearchNext has just delivered, without looking the name
// up again where the search has told which file it is.
int BlockOpenFound(const DirSearch& search, const Text& path, BlockFile* f);
// The same without the check of the file's kind and read-only attribute:
// until BlockCheckOpened says kDosOk, the file may be one that
// BlockOpenFound would have refused (read-only, or no ordinary file).
int BlockOpenFoundUnchecked(const DirSearch& search, const Text& path, BlockFile* f);
// The entry host_name of the directory held open as dir_fd, opened as
// BlockOpen would open it (checked) or as BlockOpenFoundUnchecked does;
// path, its DOS path, is for the report of a failure.
int BlockOpenIn(int dir_fd, const char* host_name, bool checked, const Text& path,
                BlockFile* f);
// kDosOk when the open file is one that BlockOpen keeps open, else
// kAccessDenied.
int BlockCheckOpened(BlockFile* f);
// Creates the file empty, or cuts an existing one to length 0.
int BlockCreate(const Text& path, BlockFile* f);
// As BlockCreate, for an empty file that another program watches for: an
// existing file that has a second name (a hard link) is left as it is, since
// cutting it would empty that other file; *kept is then set and no file is
// open.
int BlockCreateUnshared(const Text& path, BlockFile* f, bool* kept);
// Whether the entry that path names is a symbolic link, which the creates
// above refuse (error 5) rather than follow: for a caller that passes over
// such a name instead of stopping.
bool BlockNameIsLink(const Text& path);
// Reads up to count bytes; fewer than asked is error 100, with *got set.
int BlockRead(BlockFile* f, void* buf, std::size_t count, std::size_t* got);
// Writes exactly count bytes; fewer is error 101.
int BlockWrite(BlockFile* f, const void* buf, std::size_t count);
int BlockSize(BlockFile* f, int32_t* size);
// Cuts the open file to length 0 in place.
int BlockTruncate(BlockFile* f);
int BlockClose(BlockFile* f);
int EraseFile(const Text& path);

#endif  // DOVRAKE_PLATFORM_FILES_BLOCK_FILE_H_
