// The directories a run writes many files into (the NetMail and the outbound
// directory, as a rule), found once and taken as found from then on.
#ifndef DOVRAKE_PLATFORM_DOS_REMEMBERED_DIR_H_
#define DOVRAKE_PLATFORM_DOS_REMEMBERED_DIR_H_

#include <cstddef>
#include <string>

#include "platform/dos/host_path.h"
#include "text/text.h"

// ResolveDosPath(path, Resolve::kDirectory, out), except that an absolute
// path (drive and root) found before is taken as it was found then, without
// a look at the directory. *remembered tells which; a caller whose use of
// out->dir then fails calls ForgetDirectory (which forgets every directory
// remembered) and resolves afresh.
int ResolveDirectoryRemembered(const Text& path, HostPath* out, bool* remembered);
void ForgetDirectory();

// What this module keeps for the run, one for the process. Named here only
// so that a test can start it afresh. Each directory is remembered as its DOS
// text, the root of its drive then, and the host directory it named.
struct RememberedDirectory {
  bool known = false;
  std::string dos;
  std::string drive_root;
  std::string host;
};
struct RememberedDirectories {
  RememberedDirectory slots[4];
  std::size_t next = 0;
};
RememberedDirectories& RunRememberedDirectories();

#endif  // DOVRAKE_PLATFORM_DOS_REMEMBERED_DIR_H_
