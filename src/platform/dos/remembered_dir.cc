// Remembered directories: a few absolute DOS paths and the host directory
// each named when it was last resolved.
#include "platform/dos/remembered_dir.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/dos/dos_error.h"
#include "platform/dos/drive_table.h"

namespace {

// Four slots, one set for the process, spare repeated walks to the same absolute DOS directories.
// A lookup compares the cut path with each slot, and only a miss goes to ResolveDosPath, whose
// success fills a slot. ForgetDirectory empties them all.
RememberedDirectories g_remembered;

}  // namespace

int ResolveDirectoryRemembered(const Text& path, HostPath* out, bool* remembered) {
  *remembered = false;
  std::string_view p = path.view().substr(0, std::min(path.size(), kDosPathMax));
  const bool absolute = p.size() >= 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/') &&
                        UpperChar(p[0]) >= 'A' && UpperChar(p[0]) <= 'Z';
  if (!absolute)
    return ResolveDosPath(path, Resolve::kDirectory, out);
  const int drive = UpperChar(p[0]) - 'A';
  for (const RememberedDirectory& r : g_remembered.slots) {
    // The drive's root must match too, so a slot filled while the letter had another root is
    // passed over.
    if (r.known && r.dos == p && r.drive_root == GetDrive(drive).root) {
      *out = HostPath();
      out->dir = r.host;
      *remembered = true;
      return kDosOk;
    }
  }
  int rc = ResolveDosPath(path, Resolve::kDirectory, out);
  if (rc == kDosOk) {
    // Slots are refilled in turn: with next at 4, 4 % 4 = 0, so the fifth directory stored
    // replaces the first.
    RememberedDirectory& r =
        g_remembered.slots[g_remembered.next++ % std::size(g_remembered.slots)];
    r.known = true;
    r.dos.assign(p);
    r.drive_root = GetDrive(drive).root;
    r.host = out->dir;
  }
  return rc;
}

void ForgetDirectory() {
  for (RememberedDirectory& r : g_remembered.slots)
    r = RememberedDirectory();
}

RememberedDirectories& RunRememberedDirectories() {
  return g_remembered;
}
