// A held directory's names kept current by inotify, once a run makes enough
// names for the watch to pay: before each new name the reports queued since
// the last one are taken in by one read that does not wait (as a rule it
// finds only the report of our own last name, which is passed over at once),
// where asking the directory costs one look for every other letter-case
// spelling (7 for N.MSG, 15 for NNNNMMMM.BSY).
//
// The reports are taken as facts about one host name each, not as counts:
// a name reported made that is known already (our own, or one the listing
// read after the watch began already held) changes nothing, and one
// reported removed that is not known changes nothing either. So the order
// of watch and listing leaves no gap, and a rename over an existing name,
// which reports no removal, counts that name once.
#include "platform/files/watched_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/dos/dir_listing.h"
#include "platform/files/case_twin.h"

namespace {

constexpr uint32_t kReported = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// The file systems whose every change passes through this host's kernel,
// which alone can report it. A network or cluster file system (NFS, SMB,
// FUSE) is changed by other hosts unseen, and an overlay by changes to the
// layers beneath it: those are not watched, and each new name's other
// spellings are looked at instead.
bool ReportsEveryChange(int dir_fd) {
  struct statfs fs;
  if (fstatfs(dir_fd, &fs) != 0)
    return false;
  switch (static_cast<uint32_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3, ext4
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
      return true;
    default:
      return false;
  }
}

// Every entry of the directory but "." and "..", read afresh through the
// descriptor; false, with *names as it was, when it cannot be read whole.
bool ReadNames(int dir_fd, NameSet* names) {
  DIR* d = OpenDirEntries(dir_fd, std::string());
  if (d == nullptr)
    return false;
  const int fd = dirfd(d);
  // Room for the names at once: a directory's size tells roughly how many it
  // holds (exactly on tmpfs, 20 bytes each; rather more on a disk), up to a
  // bound on the memory guessed.
  NameSet fresh;
  struct stat st;
  std::size_t guess = names->size;
  if (fstat(fd, &st) == 0 && st.st_size > 0)
    guess = std::max(
        guess, std::min<std::size_t>(static_cast<std::size_t>(st.st_size) / 20, 65536));
  NameSetReserve(&fresh, guess + 1024);
  errno = 0;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      NameSetAdd(&fresh, e->d_name, EntryKindOf(e->d_type));
    errno = 0;
  }
  const bool failed = errno != 0;
  closedir(d);
  if (failed)
    return false;
  // Room for the names a run makes, without moving the table for each.
  NameSetReserve(&fresh, fresh.size + 1024);
  *names = std::move(fresh);
  return true;
}

// Takes in the reports queued since the last call.
void CatchUp(WatchedNames* w) {
  alignas(struct inotify_event) char buf[4096];
  bool lost = false;
  bool gone = false;
  for (;;) {
    ssize_t n = read(w->notify_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      // EAGAIN: nothing (more) queued. Anything else: the watch cannot be
      // relied on from here.
      gone = errno != EAGAIN;
      break;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
      struct inotify_event ev;
      std::memcpy(&ev, buf + at, sizeof ev);
      const char* name = buf + at + sizeof ev;
      at += static_cast<ssize_t>(sizeof ev + ev.len);
      if (ev.mask & IN_Q_OVERFLOW)
        lost = true;
      if (ev.mask & IN_IGNORED)
        gone = true;  // the directory was removed, or its file system unmounted
      if (ev.len == 0 || (ev.mask & kReported) == 0)
        continue;
      const std::string_view host(name, strnlen(name, ev.len));
      if ((ev.mask & IN_CREATE) && host == w->last_added) {
        w->last_added.clear();  // our own link, known already: once
        continue;
      }
      if (ev.mask & (IN_CREATE | IN_MOVED_TO)) {
        NameSetAdd(&w->names, host,
                   (ev.mask & IN_ISDIR) ? EntryKind::kDirectory : EntryKind::kUnknown);
      } else {
        WatchedNamesRemove(w, host);
      }
    }
    // A read that left room for the longest report has taken them all.
    if (static_cast<std::size_t>(n) <
        sizeof buf - sizeof(struct inotify_event) - NAME_MAX - 1)
      break;
  }
  // The host dropped reports: the listing, read now, tells what is there,
  // and the reports queued meanwhile are taken in at the next call.
  if (lost && !gone && !ReadNames(w->dir_fd, &w->names))
    gone = true;
  if (gone)
    WatchedNamesStopWatching(w);
}

}  // namespace

void WatchedNamesOpen(int dir_fd, WatchedNames* w) {
  WatchedNamesClose(w);
  w->dir_fd = dir_fd;
  if (dir_fd < 0)
    return;
  w->watchable = ReportsEveryChange(dir_fd);
  errno = 0;
  if (ReadNames(dir_fd, &w->names)) {
    w->read = true;
  } else {
    w->read_errno = errno != 0 ? errno : EIO;
    w->watchable = false;
  }
}

void WatchedNamesWatchNow(WatchedNames* w) {
  if (w->notify_fd >= 0 || !w->watchable)
    return;
  w->watchable = false;
  // 1. The watch first, on the directory held (through its descriptor, so
  //    that a directory put under its path meanwhile is not the one watched):
  //    a name made or removed while the listing is read is then reported.
  w->notify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (w->notify_fd < 0)
    return;
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", w->dir_fd);
  if (inotify_add_watch(w->notify_fd, self, kReported | IN_ONLYDIR) < 0) {
    WatchedNamesStopWatching(w);
    return;
  }
  // 2. Then the names, read afresh by the descriptor: those read at the open
  //    may miss what other programs have done since.
  if (!ReadNames(w->dir_fd, &w->names))
    WatchedNamesStopWatching(w);
}

namespace {

// Counts a name asked for while unwatched, and starts the watch once it pays.
void CountAsked(WatchedNames* w) {
  if (w->notify_fd < 0 && w->watchable && ++w->asked >= kWatchAfter)
    WatchedNamesWatchNow(w);
}

}  // namespace

bool WatchedNamesTakenNow(WatchedNames* w, const std::string& host_name) {
  const int saved_errno = errno;
  CountAsked(w);
  if (w->notify_fd >= 0)
    CatchUp(w);
  bool taken = WatchedNamesHas(*w, host_name);
  // Unwatched, a name made in another case since the open is asked of the
  // directory itself.
  if (!taken && w->notify_fd < 0 && w->dir_fd >= 0)
    taken = CaseTwinExists(w->dir_fd, std::string(), host_name);
  errno = saved_errno;
  return taken;
}

bool WatchedNamesTwinNow(WatchedNames* w, const std::string& host_name) {
  CountAsked(w);
  if (w->notify_fd >= 0)
    return WatchedNamesTakenNow(w, host_name);
  const int saved_errno = errno;
  const bool taken =
      w->dir_fd >= 0 && CaseTwinExists(w->dir_fd, std::string(), host_name);
  errno = saved_errno;
  return taken;
}

bool WatchedNamesHas(const WatchedNames& w, std::string_view name) {
  return NameSetHas(w.names, name);
}

void WatchedNamesAdd(WatchedNames* w, std::string_view host_name, EntryKind kind) {
  NameSetAdd(&w->names, host_name, kind);
  w->last_added.assign(host_name);
}

void WatchedNamesRemove(WatchedNames* w, std::string_view host_name) {
  NameSetRemove(&w->names, host_name);
}

void WatchedNamesStopWatching(WatchedNames* w) {
  if (w->notify_fd >= 0)
    close(w->notify_fd);
  w->notify_fd = -1;
  w->watchable = false;
}

void WatchedNamesClose(WatchedNames* w) {
  WatchedNamesStopWatching(w);
  *w = WatchedNames();
}
