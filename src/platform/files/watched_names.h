// The names of a directory that the run holds open, kept current by the
// host's reports of change, so that a name another program has made there in
// any letter case (643.msg beside our 643.MSG), or removed, is known without
// asking the directory for each spelling.
//
// Calling sequence:
//
//   WatchedNames names;
//   WatchedNamesOpen(dir_fd, &names);  // once the directory is held open
//   for each new name:
//     WatchedNamesTakenNow(&names, host_name)  // true: another file has it
//     else make it by a link that never replaces an entry, and then
//     WatchedNamesAdd(&names, host_name), also when the link found the name
//     there after all
//   WatchedNamesRemove(&names, host_name)  // after removing one of ours
//   WatchedNamesClose(&names);  // before the directory is closed
//
// WatchedNamesHas answers from memory alone, for choosing a name to try:
// changes since the last WatchedNamesTakenNow are not in it yet.
//
// Nothing here fails. A watch costs the host some milliseconds to tear down
// when the run ends, which a run that makes few names would mostly spend on
// that: so the directory is first unwatched (notify_fd -1), and its names
// are those read at the open with the caller's own changes, while
// WatchedNamesTakenNow and WatchedNamesTwinNow ask the directory for the
// other spellings of each name, as CaseTwinExists does. Once a run has asked
// for kWatchAfter names, the watch starts (WatchedNamesWatchNow at once),
// with the names read afresh, and from then on they are changed by every
// name made, moved in, removed or moved out, by any program; where the host
// has lost changes (its queue of reports ran over) the directory is read
// anew. Where the directory cannot be watched (a file system that other
// hosts may change, no watch left on this host, a directory removed
// meanwhile) it stays unwatched; WatchedNamesStopWatching makes it so for
// good.
#ifndef DOVRAKE_PLATFORM_FILES_WATCHED_NAMES_H_
#define DOVRAKE_PLATFORM_FILES_WATCHED_NAMES_H_

#include <string>
#include <string_view>

#include "platform/files/name_set.h"

// The names asked for before a watch pays for its teardown: on tmpfs a look
// at the seven other spellings of N.MSG costs about 10 us, at the 7 to 31
// of a busy flag up to 45 us, the teardown of a watch up to 15 ms.
constexpr int kWatchAfter = 256;

struct WatchedNames {
  int dir_fd = -1;         // the directory, held open by the caller
  int notify_fd = -1;      // the watch on it; -1: not watched
  bool watchable = false;  // a watch may still be started
  int asked = 0;           // names asked for while unwatched
  NameSet names;           // each host spelling there (643.msg, 643.MSG)
  std::string last_added;  // the caller's last name, whose report is no news
  bool read = false;       // the names were read whole at the open
  int read_errno = 0;      // why the names could not be read at the open; 0: read
};

void WatchedNamesOpen(int dir_fd, WatchedNames* w);
bool WatchedNamesTakenNow(WatchedNames* w, const std::string& host_name);
// Whether an entry equal to host_name ignoring case is there now, in another
// spelling at least, for a name that the caller makes and erases often (a
// busy flag): unwatched, only the directory is asked, since the names read
// at the open may still hold one that another program has erased since.
bool WatchedNamesTwinNow(WatchedNames* w, const std::string& host_name);
void WatchedNamesWatchNow(WatchedNames* w);
// name in any case.
bool WatchedNamesHas(const WatchedNames& w, std::string_view name);
// A name made: by the caller an ordinary file, unless kind says otherwise.
void WatchedNamesAdd(WatchedNames* w, std::string_view host_name,
                     EntryKind kind = EntryKind::kFile);
void WatchedNamesRemove(WatchedNames* w, std::string_view host_name);
void WatchedNamesStopWatching(WatchedNames* w);
void WatchedNamesClose(WatchedNames* w);

#endif  // DOVRAKE_PLATFORM_FILES_WATCHED_NAMES_H_
