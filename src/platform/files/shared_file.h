// Files that other programs change while the run reads them: flow files that
// a tosser appends to or replaces, busy flags that a mailer makes.
//
// Calling sequence for a list another program keeps (a flow file), in the
// directory held open (the ...In forms of shared_dir.h):
//
//   TextOpenRegularIn(dir, name, &f, &opened)  // kFileNotFound: gone;
//                          // kAccessDenied: no regular file (a link, a device)
//   ... read it to its physical end ...
//   NamedFileIdIn(dir, name, &named);
//   if (SameFile(opened, named) && named.size == TextConsumed(f)) ... done
//   if (SameFile(opened, named) && named.size > TextConsumed(f))
//     TextReadOn(&f) ... and read what was added
//   else ... the name holds another file (or none): open it anew
//   TextCopyRange(&f, from, to, &out)  // bytes of what was read, again
//   TextClose(&f)
//
// TextOpenRegular opens one by its DOS path, to be read once (CLEANUP).
//
// Every function returns a DOS error number, 0 for success.
#ifndef DOVRAKE_PLATFORM_FILES_SHARED_FILE_H_
#define DOVRAKE_PLATFORM_FILES_SHARED_FILE_H_

#include <cstdint>

#include "platform/files/block_file.h"
#include "platform/files/text_file.h"
#include "text/text.h"

// Opens path as a text file without following a link at the last component
// and without blocking, and keeps it only when it is a regular file.
int TextOpenRegular(const Text& path, TextFile* f);

// Which file a name or an open file is, and how large it is.
struct FileId {
  uint64_t dev = 0;
  uint64_t ino = 0;
  int64_t size = 0;
  uint32_t mode = 0;  // the host's kind of entry and permission bits
  uint32_t uid = 0;   // its owner and group
  uint32_t gid = 0;
};
bool SameFile(const FileId& a, const FileId& b);
// Whether the entry is a regular file (no link, directory, FIFO or device).
bool FileIdIsRegular(const FileId& id);

// After the physical end was met, lets the reader ask the host again, so
// that bytes added since are read.
void TextReadOn(TextFile* f);

// Writes the bytes from..to of the open file to out, without moving the
// reader.
int TextCopyRange(TextFile* f, int64_t from, int64_t to, BlockFile* out);

#endif  // DOVRAKE_PLATFORM_FILES_SHARED_FILE_H_
