// Looking for the other spellings of a new name.
#include "platform/files/case_twin.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/dos/dir_listing.h"
#include "platform/dos/host_path.h"

namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Flip(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                              : static_cast<char>(c - 'A' + 'a');
}

// A whole read of the directory, for a name with too many spellings to try:
// by its descriptor where one is held, else by its path.
bool ListedTwin(int dir_fd, const std::string& dir, const std::string& host_name) {
  DIR* d = OpenDirEntries(dir_fd, dir);
  if (d == nullptr)
    return false;
  const std::string upper = UpperName(host_name);
  bool found = false;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, host_name.c_str()) != 0 && UpperName(e->d_name) == upper) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

bool CaseTwinExists(int dir_fd, const std::string& dir, const std::string& host_name) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < host_name.size(); ++i) {
    if (IsLetter(host_name[i]))
      letters.push_back(i);
  }
  if (letters.empty())
    return false;
  if (letters.size() > static_cast<std::size_t>(kTwinLetters))
    return ListedTwin(dir_fd, dir, host_name);
  const int base = dir_fd >= 0 ? dir_fd : AT_FDCWD;
  for (unsigned mask = 1; mask < (1u << letters.size()); ++mask) {
    std::string twin = host_name;
    for (std::size_t b = 0; b < letters.size(); ++b) {
      if (mask & (1u << b))
        twin[letters[b]] = Flip(twin[letters[b]]);
    }
    const std::string path = dir_fd >= 0 ? twin : JoinHost(dir, twin);
    struct stat st;
    if (fstatat(base, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return true;
  }
  return false;
}
