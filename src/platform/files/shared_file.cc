// Reading files that other programs change: regular files only, and what
// tells whether the name still holds the file that was read.
#include "platform/files/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_path.h"
#include "platform/files/node_open.h"
#include "platform/run/current_dir.h"

// Opens a DOS path as a regular file, tells files apart by identity, and reads an open file
// further or again. The opener resets the TextFile before resolving the path, so a failed
// resolution leaves its descriptor at -1.
int TextOpenRegular(const Text& path, TextFile* f) {
  *f = TextFile();
  HostPath hp;
  errno = 0;  // the walk leaves errno as its host calls left it
  const int rc = ResolveExistingName(path, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk)
    return NotePathFailure("open", path, rc, errno);
  struct stat st;
  const NodeOpen got = NodeOpenFile(AT_FDCWD, hp.Full().c_str(), O_RDONLY, &f->fd, &st);
  if (got != NodeOpen::kOpened)
    return NotePathFailure("open", path, NodeOpenDosError(got), errno);
  return kDosOk;
}

bool SameFile(const FileId& a, const FileId& b) {
  // Size is left out, so a file that has grown still matches.
  return a.dev == b.dev && a.ino == b.ino;
}

bool FileIdIsRegular(const FileId& id) {
  return S_ISREG(static_cast<mode_t>(id.mode));
}

void TextReadOn(TextFile* f) {
  // While this is set, FileFill asks the host for nothing; position and buffer stay, so reading
  // resumes where it stopped.
  f->physical_end = false;
}

int TextCopyRange(TextFile* f, int64_t from, int64_t to, BlockFile* out) {
  // Console and in-memory texts also have descriptor -1.
  if (f->fd < 0)
    return kFileNotOpen;
  unsigned char buf[8192];
  while (from < to) {
    // A 10000-byte range takes at least two reads, at most 8192 and then the remainder.
    const int64_t want = to - from < static_cast<int64_t>(sizeof buf)
                             ? to - from
                             : static_cast<int64_t>(sizeof buf);
    errno = 0;
    // Leaves the descriptor's offset alone, which the reader's next read depends on.
    const ssize_t n = pread(f->fd, buf, static_cast<std::size_t>(want), from);
    if (n < 0 && errno == EINTR)
      continue;
    // End of file before to is an error too, with errno still 0.
    if (n <= 0)
      return NoteFileFailure("read", f->fd, kDiskReadError, errno);
    const int rc = BlockWrite(out, buf, static_cast<std::size_t>(n));
    if (rc != kDosOk)
      return rc;
    from += n;
  }
  return kDosOk;
}
