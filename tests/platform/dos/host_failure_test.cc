// The reason a noted failure gives: the host's own, unless the layer itself
// refused the entry.
#include "platform/dos/host_failure.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos/dos_error.h"
#include "support/platform_fixture.h"

using HostFailureTest = PlatformTest;

TEST_F(HostFailureTest, HostReasonUnlessTheLayerRefused) {
  d_.MakeDir("NETMAIL");
  d_.Write("LIST.TXT", "x");
  d_.Write("RO.MSG", "x");
  ASSERT_EQ(chmod(d_.Host("RO.MSG").c_str(), 0444), 0);
  ASSERT_EQ(symlink(d_.Host("LIST.TXT").c_str(), d_.Host("LINK.TXT").c_str()), 0);
  struct Case {
    const char* path;
    int saved_errno;
    std::string reason;
  } cases[] = {
      // The host refused: its reason, whatever the entry is.
      {"NETMAIL", EACCES, std::strerror(EACCES)},
      {"NETMAIL", EROFS, std::strerror(EROFS)},
      {"RO.MSG", EACCES, std::strerror(EACCES)},
      // The layer refused what it found.
      {"NETMAIL", 0, std::strerror(EISDIR)},
      {"RO.MSG", 0, "read-only (the owner has no write permission)"},
      {"RO.MSG", EEXIST, "read-only (the owner has no write permission)"},
      {"LINK.TXT", ELOOP, "a symbolic link"},
      // Nothing to refuse: what the code says.
      {"LIST.TXT", 0, std::strerror(EACCES)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.saved_errno));
    EXPECT_EQ(NotePathFailure("open", Text(c.path), kAccessDenied, c.saved_errno),
              kAccessDenied);
    EXPECT_EQ(LastHostFailure().reason, c.reason);
  }
  // An open directory, as a new file in it fails to be made there.
  const int fd = open(d_.Host("NETMAIL").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  NoteFileFailure("create a new file in", fd, kAccessDenied, EACCES);
  close(fd);
  EXPECT_EQ(LastHostFailure().reason, std::strerror(EACCES));
  EXPECT_EQ(LastHostFailure().host_path, d_.Host("NETMAIL"));
}
