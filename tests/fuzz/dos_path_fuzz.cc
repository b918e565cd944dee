// DOS paths of any bytes resolved on a small drive tree: drive letters, both
// separators, ".", "..", empty components, names in any case, the 79-
// character cut, and directory searches with any pattern.
//
// What must hold: a path resolves to a directory inside its drive, never
// above its root; the result is found, "file not found" or "path not found";
// every search match is an upper-cased name of that directory.
//
// The tree (made once, removed at exit): drive C: is
//   MAIL/  MAIL/SUB/  OUT/00680038.CLO  readme.txt  LINK -> MAIL  loop -> loop
// and drive D: is C:\OUT. The working directory is C:\MAIL.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/drive_table.h"
#include "platform/dos/host_path.h"
#include "platform/run/current_dir.h"
#include "platform/run/settings.h"
#include "text/text_utils.h"

namespace {

std::string g_root;

void RemoveTree() {
  if (g_root.empty())
    return;
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
}

bool Inside(const std::string& path, const std::string& root) {
  return path == root || path.rfind(root + "/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/dovrake-fuzz-path-XXXXXX";
  FUZZ_CHECK(mkdtemp(templ) != nullptr);
  char real[4096];
  FUZZ_CHECK(realpath(templ, real) != nullptr);
  g_root = real;
  std::atexit(RemoveTree);
  namespace fs = std::filesystem;
  fs::create_directories(g_root + "/MAIL/SUB");
  fs::create_directories(g_root + "/OUT");
  std::ofstream(g_root + "/OUT/00680038.CLO") << "#C:\\OUT\\00680038.SU0\r\n";
  std::ofstream(g_root + "/readme.txt") << "x";
  fs::create_directory_symlink("MAIL", g_root + "/LINK");
  fs::create_symlink("loop", g_root + "/loop");
  setenv("DOVRAKE_DRIVE_C", g_root.c_str(), 1);
  setenv("DOVRAKE_DRIVE_D", (g_root + "/OUT").c_str(), 1);
  SetUpDrives(ReadSettings().dos);
  FUZZ_CHECK(chdir((g_root + "/MAIL").c_str()) == 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  const Resolve purposes[] = {Resolve::kExisting, Resolve::kCreate, Resolve::kSearch,
                              Resolve::kDirectory};
  const Resolve purpose = purposes[data[0] % 4];
  const Text path(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  HostPath hp;
  const int rc = ResolveDosPath(path, purpose, &hp);
  FUZZ_CHECK(rc == kDosOk || rc == kFileNotFound || rc == kPathNotFound);
  if (rc == kDosOk) {
    // No path leaves its drive; only C: and D: exist, and D: lies in C:.
    FUZZ_CHECK(Inside(hp.dir, g_root));
    const char letter = UpperCase(path).At(1);
    if (path.size() >= 2 && path.At(2) == ':' && letter == 'D')
      FUZZ_CHECK(Inside(hp.dir, g_root + "/OUT"));
    FUZZ_CHECK(hp.name.find('/') == std::string::npos);
  }

  FileExists(path);
  DirSearch search;
  DirSearchStart(path, static_cast<uint8_t>(data[0] & 0x3F), &search);
  DirEntry e;
  for (int i = 0; i < 16 && DirSearchNext(&search, &e); ++i) {
    FUZZ_CHECK(UpperCase(e.Name) == e.Name);
    FUZZ_CHECK(!e.Name.empty());
    FUZZ_CHECK(e.Name.view().find('/') == std::string_view::npos);
  }
  return 0;
}
