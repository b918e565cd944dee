// The directory a run fills with new files, held open: free names are found
// in the names read at the open plus those committed since, and each file is
// linked by the directory's descriptor, so that finding a free name and
// committing a file cost no look at the directory whatever its size. The run
// assumes that no other program adds messages meanwhile, but never relies on
// it for safety: the link fails rather than replace a name.
#include "platform/files/new_file_dir.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dir_listing.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_path.h"
#include "platform/dos/name_listing.h"
#include "platform/dos/wildcard.h"
#include "platform/files/case_twin.h"
#include "platform/files/node_open.h"
#include "platform/files/temp_file.h"
#include "platform/run/current_dir.h"

// d holds the directory open as fd, found as host.
static void Adopt(int fd, const std::string& host, DirNames names, NewFileDir* d) {
  d->host = host;
  d->fd = fd;
  d->lower_case = NewHostName("A") == "a";
  struct statfs fs;
  if (fstatfs(fd, &fs) == 0) {
    const auto type = static_cast<uint32_t>(fs.f_type);
    d->writes_back = type != TMPFS_MAGIC && type != RAMFS_MAGIC;
  }
  if (names == DirNames::kWatched)
    WatchedNamesOpen(fd, &d->names);
  else
    d->names.dir_fd = fd;
}

// Every failure below is noted for the run-time error report where it
// happens, while errno still holds the host's reason; errno is zeroed before
// a walk of the path, which leaves it as its host calls left it.
int NewFileDirOpen(const Text& dir, NewFileDir* d, DirNames names) {
  NewFileDirClose(d);
  d->dos = dir;
  HostPath hp;
  errno = 0;
  int rc = ResolveDosPath(dir, Resolve::kDirectory, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk)
    return NotePathFailure("open directory", dir, kPathNotFound, errno);
  int fd = open(hp.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return NotePathFailure("open directory", dir, DosErrorFromErrno(errno), errno);
  Adopt(fd, hp.dir, names, d);
  return kDosOk;
}

int NewFileDirOpenParent(const Text& dos, NewFileDir* parent) {
  NewFileDirClose(parent);
  const std::size_t cut = dos.view().rfind('\\');
  parent->dos = Text(dos.view().substr(0, cut == std::string_view::npos ? 0 : cut));
  HostPath hp;
  errno = 0;
  int rc = ResolveDosPath(dos, Resolve::kExisting, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (rc != kDosOk)
    return NotePathFailure("open directory", parent->dos, kPathNotFound, errno);
  int fd = open(hp.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return NotePathFailure("open directory", parent->dos, DosErrorFromErrno(errno),
                           errno);
  Adopt(fd, hp.dir, DirNames::kNone, parent);
  return kDosOk;
}

int NewFileDirOpenBelow(const NewFileDir& parent, const std::string& host_name,
                        const Text& dos, NewFileDir* d, bool* link, DirNames names) {
  NewFileDirClose(d);
  *link = false;
  d->dos = dos;
  d->by_path = false;
  if (parent.fd < 0)
    return NotePathFailure("open directory", dos, kPathNotFound, 0);
  int fd = -1;
  switch (NodeOpenDir(parent.fd, host_name.c_str(), &fd)) {
    case NodeOpen::kOpened:
      break;
    case NodeOpen::kLink:
      *link = true;
      return NotePathFailure("open directory", dos, kAccessDenied, errno);
    case NodeOpen::kGone:
    case NodeOpen::kOtherKind:
      return NotePathFailure("open directory", dos, kPathNotFound, errno);
    case NodeOpen::kFailed:
      return NotePathFailure("open directory", dos, DosErrorFromErrno(errno), errno);
  }
  Adopt(fd, JoinHost(parent.host, host_name), names, d);
  return kDosOk;
}

namespace {

// CON or NUL, in any case.
bool IsDevice(std::string_view name) {
  if (name.size() != 3)
    return false;
  const char upper[3] = {UpperChar(name[0]), UpperChar(name[1]), UpperChar(name[2])};
  const std::string_view u(upper, 3);
  return u == "CON" || u == "NUL";
}

}  // namespace

bool NewFileDirHas(const NewFileDir& d, const Text& name) {
  return IsDevice(name.view()) || WatchedNamesHas(d.names, name.view());
}

namespace {

// The listing that lookups by path use no longer tells what is there. Once
// dropped it stays dropped until a listing is read or changed again, which
// the generation tells without a search among the listings kept.
void ForgetHostListing(NewFileDir* d) {
  if (d->forgotten_at != 0 && ListingGeneration() == d->forgotten_at)
    return;
  ForgetListing(d->host);
  d->forgotten_at = ListingGeneration();
}

// The path of name in d, for the steps that go by path.
Text PathIn(const NewFileDir& d, const Text& name) {
  Text path = d.dos;
  path.Append('\\');
  path.Append(name);
  return path;
}

// A name that the commit by descriptor can give as it stands: one component
// that a DOS path of at most 79 characters can hold, and no device.
bool PlainName(const NewFileDir& d, const Text& name) {
  std::string_view n = name.view();
  if (n.empty() || n == "." || n == ".." || d.dos.size() + 1 + n.size() > kDosPathMax)
    return false;
  for (char c : n) {
    if (c == '\\' || c == '/' || c == '\0')
      return false;
  }
  return true;
}

// The commit of a name that needs the walk: by path, with the name counted
// as taken when it is there afterwards.
int CommitByPath(NewFileDir* d, NewFile* nf, const Text& name) {
  int rc = NewFileCommit(nf, PathIn(*d, name));
  // A name found there in another spelling is reported by the watch; only
  // an unwatched directory must be told of it.
  if (rc == kDosOk || (rc == kFileExists && d->names.notify_fd < 0))
    WatchedNamesAdd(&d->names, NewHostName(name.view()));
  return rc;
}

}  // namespace

// A named temporary file in d, for a host without unnamed files.
static int BeginNamedIn(NewFileDir* d, NewFile* nf) {
  if (d->by_path)
    return NewFileBegin(d->dos, nf);
  const std::string host = NewFileDirTempHost(*d);
  DirChange change = BeginDirChange(host);
  return OpenNamedTemp(host, &change, nf);
}

int NewFileBeginIn(NewFileDir* d, NewFile* nf) {
  static constexpr std::string_view kOp = "create a new file in";
  nf->file.fd = -1;
  nf->flushed = false;
  nf->host_temp[0] = '\0';
  int rc = kDosOk;
  if (d->fd < 0) {
    if (!d->by_path)
      return NotePathFailure(kOp, d->dos, kPathNotFound, 0);
    Text dos = d->dos;
    rc = NewFileDirOpen(dos, d);
    if (rc != kDosOk)
      return NotePathFailure(kOp, d->dos, rc, errno);
  }
  if (!UnnamedFilesUsable()) {
    rc = BeginNamedIn(d, nf);
    return NotePathFailure(kOp, d->dos, rc, errno);
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    int err = kDosOk;
    Unnamed u = OpenUnnamed(d->fd, ".", &nf->file.fd, &err);
    if (u == Unnamed::kOpened)
      return kDosOk;
    if (u == Unnamed::kFailed)
      return NotePathFailure(kOp, d->dos, err, errno);
    if (u == Unnamed::kNoneOnHost)
      break;
    // The directory held open is gone: find it again by its path, unless
    // it was found through its parent, where its path may lead elsewhere.
    if (attempt > 0 || !d->by_path)
      return NotePathFailure(kOp, d->dos, err, errno);
    Text dos = d->dos;
    rc = NewFileDirOpen(dos, d);
    if (rc != kDosOk)
      return NotePathFailure(kOp, d->dos, rc, errno);
  }
  rc = BeginNamedIn(d, nf);
  return NotePathFailure(kOp, d->dos, rc, errno);
}

int NewFileCommitIn(NewFileDir* d, NewFile* nf, const Text& name) {
  if (d->fd < 0)
    return NotePathFailure("create", PathIn(*d, name), kPathNotFound, 0);
  if (!PlainName(*d, name)) {
    const int rc = CommitByPath(d, nf, name);
    if (rc == kDosOk || rc == kFileExists)
      return rc;
    return NotePathFailure("create", PathIn(*d, name), rc, errno);
  }
  if (nf->file.fd < 0)
    return NotePathFailure("create", PathIn(*d, name), kFileNotOpen, 0);
  if (!nf->flushed && fsync(nf->file.fd) != 0)
    return NotePathFailure("create", PathIn(*d, name), kDiskWriteError, errno);
  std::string host_name(name.view());
  if (d->lower_case) {
    for (char& c : host_name)
      c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (IsDevice(host_name))
    return kFileExists;
  // The names as other programs have left them up to now, in any case; the
  // commit itself refuses the very spelling made in the moment since.
  int rc = WatchedNamesTakenNow(&d->names, host_name)
               ? kFileExists
               : CommitTempAt(nf, d->fd, NewFileDirTempHost(*d), host_name.c_str());
  if (rc != kDosOk && rc != kFileExists)
    return NotePathFailure("create", PathIn(*d, name), rc, errno);
  // Ours, or made by another program since the names were read (of a kind
  // not known then).
  WatchedNamesAdd(&d->names, host_name,
                  rc == kFileExists ? EntryKind::kUnknown : EntryKind::kFile);
  ForgetHostListing(d);
  if (rc == kFileExists)
    return kFileExists;
  rc = BlockClose(&nf->file);
  if (rc == kDosOk || rc == kFileNotOpen)
    return kDosOk;
  return NotePathFailure("create", PathIn(*d, name), rc, errno);
}

// Only hints: the fsync of NewFileFlushIn still waits for every byte. A file
// system held in memory (tmpfs, ramfs) has no write-back to start or wait
// for, so there the two calls per file are left out; that saves time on such
// a file system only, and the fsync stays on every one.
void NewFileStartWriteBack(const NewFileDir& d, const NewFile& nf) {
  if (d.writes_back && nf.file.fd >= 0)
    sync_file_range(nf.file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void NewFileAwaitWriteBack(const NewFileDir& d, const NewFile& nf) {
  // Once the bytes of every file of the batch are written, the file system
  // records all their sizes in one commit, which the first fsync makes and
  // the others find done.
  if (d.writes_back && nf.file.fd >= 0)
    sync_file_range(
        nf.file.fd, 0, 0,
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

int NewFileFlushIn(NewFileDir* d, NewFile* nf, const Text& name) {
  if (nf->file.fd < 0)
    return NotePathFailure("create", PathIn(*d, name), kFileNotOpen, 0);
  if (fsync(nf->file.fd) != 0)
    return NotePathFailure("create", PathIn(*d, name), kDiskWriteError, errno);
  nf->flushed = true;
  return kDosOk;
}

int NewFileDirSync(NewFileDir* d) {
  if (d->fd < 0)
    return NotePathFailure("sync", d->dos, kPathNotFound, 0);
  if (fsync(d->fd) != 0)
    return NotePathFailure("sync", d->dos, kDiskWriteError, errno);
  return kDosOk;
}

void NewFileDirClose(NewFileDir* d) {
  WatchedNamesClose(&d->names);
  if (d->fd >= 0)
    close(d->fd);
  *d = NewFileDir();
}

void NewFileDirMatches(const NewFileDir& d, std::string_view pattern,
                       std::vector<HeldMatch>* out) {
  out->clear();
  char laid_out[11];
  LayOutPattern(pattern, laid_out);
  // For a pattern "*.EXT" of a literal extension (*.MSG), the end of a name
  // passes over nearly every other name before the whole match is tried.
  const bool literal_ext = pattern.size() == 5 && pattern[0] == '*' &&
                           pattern[1] == '.' && !HasWildcards(pattern.substr(2));
  char upper[kMaxUpperName];
  out->reserve(d.names.names.size);
  for (const NameSlot& slot : d.names.names.slots) {
    const std::string& host = slot.host;
    if (host.empty())
      continue;
    if (literal_ext) {
      if (host.size() < 5 || host.size() > 12)
        continue;
      const char* end = host.data() + host.size() - 4;
      if (end[0] != '.' || UpperChar(end[1]) != UpperChar(pattern[2]) ||
          UpperChar(end[2]) != UpperChar(pattern[3]) ||
          UpperChar(end[3]) != UpperChar(pattern[4]))
        continue;
    }
    // Hidden names (a leading ".") are of no 8.3 form.
    const std::string_view up = UpperInto(host, upper);
    // "*.EXT" matches every name of the 8.3 form with that extension.
    if (!IsEightDotThree(host) || (!literal_ext && !MatchesLaidOut(laid_out, up)))
      continue;
    EntryKind kind = slot.kind;
    if (kind == EntryKind::kUnknown) {
      // A link, judged by what it points to; gone since: not there.
      struct stat st;
      if (fstatat(d.fd, host.c_str(), &st, 0) != 0)
        continue;
      kind = S_ISREG(st.st_mode)   ? EntryKind::kFile
             : S_ISDIR(st.st_mode) ? EntryKind::kDirectory
                                   : EntryKind::kOther;
    }
    if (kind != EntryKind::kFile)
      continue;
    HeldMatch& m = out->emplace_back();
    m.dos = DirText(up);
    m.host = host;
  }
}

int NewFileDirListError(const NewFileDir& d) {
  if (d.fd < 0)
    return kPathNotFound;
  if (d.names.read_errno == 0)
    return kDosOk;
  HostFailure failure;
  failure.code = kAccessDenied;
  failure.op = "list";
  failure.host_path = d.host;
  failure.reason = std::strerror(d.names.read_errno);
  NoteHostFailure(failure);
  return kAccessDenied;
}

int NewFileDirOpenMatch(const NewFileDir& d, const HeldMatch& m, bool checked,
                        BlockFile* f) {
  const Text path = PathIn(d, Text(m.dos));
  // Where another spelling is there, the lookup of the path decides which
  // file the name opens, and opens it as BlockOpen does.
  if (d.fd < 0 || path.size() > kDosPathMax ||
      NameSetSpellings(d.names.names, m.host) != 1)
    return BlockOpen(path, f);
  return BlockOpenIn(d.fd, m.host.c_str(), checked, path, f);
}

std::string NewFileDirTempHost(const NewFileDir& d) {
  if (d.by_path || d.fd < 0 || access("/proc/self/fd", X_OK) != 0)
    return d.host;
  return "/proc/self/fd/" + std::to_string(d.fd);
}

void NewFileDirRemoveLeftTemps(NewFileDir* d) {
  if (d->fd < 0)
    return;
  std::vector<std::string> removed;
  if (d->names.read) {
    // The names read at the open tell the candidates: no second read of a
    // directory of thousands of names.
    std::vector<std::string> hidden;
    for (const NameSlot& slot : d->names.names.slots) {
      if (!slot.host.empty() && slot.host[0] == '.')
        hidden.push_back(slot.host);
    }
    RemoveDeadTempFilesNamed(d->fd, hidden, &removed);
  } else {
    RemoveDeadTempFiles(d->fd, &removed);
  }
  for (const std::string& name : removed)
    NewFileDirNoteRemoved(d, name);
  if (!removed.empty())
    ForgetHostListing(d);
}

bool NewFileDirTwinNow(NewFileDir* d, const std::string& host_name) {
  return WatchedNamesTwinNow(&d->names, host_name);
}

void NewFileDirNoteAdded(NewFileDir* d, const std::string& host_name) {
  WatchedNamesAdd(&d->names, host_name);
}

void NewFileDirNoteRemoved(NewFileDir* d, const std::string& host_name) {
  WatchedNamesRemove(&d->names, host_name);
}
