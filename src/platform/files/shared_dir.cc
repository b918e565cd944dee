// The files of a held directory that other programs share, through the
// directory's descriptor.
#include "platform/files/shared_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/dos/dir_listing.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_failure.h"
#include "platform/files/node_open.h"
#include "platform/files/temp_file.h"
#include "platform/run/exit_cleanup.h"

namespace {

// The DOS path of name in dir, for the report of a failure.
Text PathIn(const NewFileDir& dir, const Text& name) {
  Text path = dir.dos;
  path.Append('\\');
  path.Append(name);
  return path;
}

// NotePathFailure for name in dir, whose path is put together only for a
// failure.
int Noted(std::string_view op, const NewFileDir& dir, const Text& name, int rc,
          int saved_errno) {
  if (rc == kDosOk || rc == kFileExists)
    return rc;
  return NotePathFailure(op, PathIn(dir, name), rc, saved_errno);
}

// The file under name in dir, opened with flags through the directory's
// descriptor: regular only, no link followed, no wait. The look before the
// open refuses a link or another kind of file without a failed call, so
// errno is cleared before it and the refusal is named for what the entry is.
int OpenIn(const NewFileDir& dir, const SharedName& name, int flags, int* fd,
           struct stat* st) {
  errno = 0;
  const NodeOpen got = NodeOpenFile(dir.fd, name.host.c_str(), flags, fd, st);
  if (got != NodeOpen::kOpened)
    return Noted("open", dir, name.dos, NodeOpenDosError(got), errno);
  return kDosOk;
}

bool IsGoneErrno(int err) {
  return err == ENOENT || err == ENOTDIR;
}

// A text file read from its start, without clearing its buffer.
void Reset(TextFile* f) {
  f->fd = -1;
  f->console = f->console_ended = f->memory = false;
  f->pos = f->end = 0;
  f->physical_end = false;
  f->host_offset = 0;
  f->short_read_ends = false;
}

// The listing that lookups by path use no longer tells what is there, once
// this has changed the directory; the next list of names reads it again.
// Once dropped it stays dropped until a listing is read or changed again,
// which the generation tells without a search among the listings kept.
void ForgetHeldListing(NewFileDir* dir) {
  if (dir->forgotten_at != 0 && ListingGeneration() == dir->forgotten_at)
    return;
  ForgetListing(dir->host);
  dir->forgotten_at = ListingGeneration();
}

// The entry host_name goes.
int Unlink(NewFileDir* dir, const std::string& host_name) {
  if (unlinkat(dir->fd, host_name.c_str(), 0) != 0)
    return IsGoneErrno(errno) ? kFileNotFound : DosErrorFromErrno(errno);
  ForgetHeldListing(dir);
  NewFileDirNoteRemoved(dir, host_name);
  return kDosOk;
}

}  // namespace

int ListSharedNames(const NewFileDir& dir, const Text& pattern,
                    std::vector<std::string>* hosts, uint8_t mask) {
  hosts->clear();
  if (dir.fd < 0)
    return kPathNotFound;
  DirSearch search;
  DirSearchStartNamesAt(dir.fd, dir.host, pattern.view(), mask, &search);
  DirEntry entry;
  while (DirSearchNext(&search, &entry))
    hosts->emplace_back(DirSearchHostName(search));
  return search.failed;
}

void ListSharedDirNames(const NewFileDir& dir, const Text& pattern,
                        std::vector<std::string>* hosts) {
  hosts->clear();
  if (dir.fd < 0)
    return;
  DirSearch search;
  DirSearchStartNamesAt(dir.fd, dir.host, pattern.view(), kAttrDirectory, &search);
  DirEntry entry;
  while (DirSearchNext(&search, &entry)) {
    if ((entry.Attr & kAttrDirectory) != 0)
      hosts->emplace_back(DirSearchHostName(search));
  }
}

SharedName SharedNameOfHost(std::string_view host) {
  SharedName name;
  name.host.assign(host);
  name.dos = Text(host);
  for (std::size_t i = 0; i < name.dos.size(); ++i)
    name.dos.ch[i] = UpperChar(name.dos.ch[i]);
  return name;
}

bool SharedNameOf(const NewFileDir& dir, const Text& dos, SharedName* name) {
  name->dos = dos;
  return LookupEntryAt(dir.fd, dir.host, dos.view(), &name->host);
}

std::string OwnedHostName(const NewFileDir& dir, const Text& dos) {
  std::string host(dos.view());
  if (dir.lower_case) {
    for (char& c : host)
      c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return host;
}

// Every failure is noted for the run-time error report where it happens,
// while errno still holds the host's reason. The look before an open refuses
// a link or another kind of file without a failed call: errno is zeroed
// before it, so that the refusal is named for what the entry is.
int TextOpenRegularIn(const NewFileDir& dir, const SharedName& name, TextFile* f,
                      FileId* opened) {
  Reset(f);
  *opened = FileId();
  int fd = -1;
  struct stat st;
  if (const int rc = OpenIn(dir, name, O_RDONLY, &fd, &st); rc != kDosOk)
    return rc;
  f->fd = fd;
  f->short_read_ends = true;
  opened->dev = static_cast<uint64_t>(st.st_dev);
  opened->ino = static_cast<uint64_t>(st.st_ino);
  opened->size = static_cast<int64_t>(st.st_size);
  opened->mode = static_cast<uint32_t>(st.st_mode);
  opened->uid = static_cast<uint32_t>(st.st_uid);
  opened->gid = static_cast<uint32_t>(st.st_gid);
  return kDosOk;
}

// The regular file under name, for reading and writing: not read-only, and
// with no second name (a hard link), since a change through this name
// would change that other file, perhaps outside the node.
int BlockOpenRegularIn(const NewFileDir& dir, const SharedName& name, BlockFile* f) {
  f->fd = -1;
  int fd = -1;
  struct stat st;
  if (const int rc = OpenIn(dir, name, O_RDWR, &fd, &st); rc != kDosOk)
    return rc;
  if ((st.st_mode & S_IWUSR) == 0 || st.st_nlink > 1) {
    close(fd);
    return Noted("open", dir, name.dos, kAccessDenied, 0);
  }
  f->fd = fd;
  return kDosOk;
}

// The regular file under name, to append to; a read-only one is refused as
// the layer refuses it everywhere.
int BlockOpenAppendIn(const NewFileDir& dir, const SharedName& name, BlockFile* f) {
  f->fd = -1;
  int fd = -1;
  struct stat st;
  if (const int rc = OpenIn(dir, name, O_WRONLY | O_APPEND, &fd, &st); rc != kDosOk)
    return rc;
  if ((st.st_mode & S_IWUSR) == 0) {
    close(fd);
    return Noted("open", dir, name.dos, kAccessDenied, 0);
  }
  f->fd = fd;
  return kDosOk;
}

int BlockAppendDone(BlockFile* f) {
  if (f->fd < 0)
    return kFileNotOpen;
  if (fsync(f->fd) != 0) {
    const int rc = NoteFileFailure("flush", f->fd, kDiskWriteError, errno);
    BlockClose(f);
    return rc;
  }
  return BlockClose(f);
}

int NamedFileIdIn(const NewFileDir& dir, const SharedName& name, FileId* id) {
  *id = FileId();
  struct stat st;
  if (fstatat(dir.fd, name.host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return Noted("look at", dir, name.dos,
                 IsGoneErrno(errno) ? kFileNotFound : DosErrorFromErrno(errno), errno);
  id->dev = static_cast<uint64_t>(st.st_dev);
  id->ino = static_cast<uint64_t>(st.st_ino);
  id->size = static_cast<int64_t>(st.st_size);
  id->mode = static_cast<uint32_t>(st.st_mode);
  id->uid = static_cast<uint32_t>(st.st_uid);
  id->gid = static_cast<uint32_t>(st.st_gid);
  return kDosOk;
}

int EraseSharedFile(NewFileDir* dir, const SharedName& name, const FileId& named) {
  // As EraseFile: a link goes, whatever it points to; a directory or a
  // read-only file stays.
  const mode_t mode = static_cast<mode_t>(named.mode);
  if (!S_ISLNK(mode) && (S_ISDIR(mode) || (mode & S_IWUSR) == 0))
    return Noted("erase", *dir, name.dos, kAccessDenied, 0);
  const int rc = Unlink(dir, name.host);
  return Noted("erase", *dir, name.dos, rc, errno);
}

// What EraseSharedFile and the host would say to erasing the file id from
// dir now, without erasing it: the layer's own refusal, or the host's (write
// permission on the directory, a read-only file system). One call on the
// host; what it cannot tell (another user's file in a sticky directory, an
// immutable file) the erase itself finds.
int SharedFileErasableIn(const NewFileDir& dir, const SharedName& name,
                         const FileId& id) {
  const mode_t mode = static_cast<mode_t>(id.mode);
  if (!S_ISLNK(mode) && (S_ISDIR(mode) || (mode & S_IWUSR) == 0))
    return Noted("erase", dir, name.dos, kAccessDenied, 0);
  if (faccessat(dir.fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
    return Noted("erase", dir, name.dos, DosErrorFromErrno(errno), errno);
  return kDosOk;
}

int CommitOwnedFile(NewFileDir* dir, NewFile* nf, const Text& name) {
  if (nf->file.fd < 0)
    return Noted("create", *dir, name, kFileNotOpen, 0);
  const std::string host_name = OwnedHostName(*dir, name);
  const std::string upper = UpperName(host_name);
  if (upper == "CON" || upper == "NUL")
    return Noted("create", *dir, name, kAccessDenied, 0);
  // 1. Another spelling of the name counts as taken; the link refuses the
  //    very spelling, and gives the complete file its name in one step.
  if (NewFileDirTwinNow(dir, host_name))
    return kFileExists;
  int rc = CommitTempAt(nf, dir->fd, NewFileDirTempHost(*dir), host_name.c_str());
  if (rc != kDosOk)
    return Noted("create", *dir, name, rc, errno);
  // 2. Ours until it is erased: every way out of the run removes it, in
  //    this directory wherever it has gone.
  RemoveOnExit(dir->fd, host_name);
  ForgetHeldListing(dir);
  NewFileDirNoteAdded(dir, host_name);
  rc = BlockClose(&nf->file);
  if (rc == kFileNotOpen)
    return kDosOk;
  return Noted("create", *dir, name, rc, errno);
}

int EraseOwnedFile(NewFileDir* dir, const Text& name) {
  const std::string host_name = OwnedHostName(*dir, name);
  const int rc = Unlink(dir, host_name);
  const int err = errno;
  // Gone or erased, it is no longer ours to remove.
  if (rc == kDosOk || rc == kFileNotFound)
    ForgetOnExit(dir->fd, host_name);
  return Noted("erase", *dir, name, rc, err);
}
