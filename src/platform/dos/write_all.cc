// The write loop, once.
#include "platform/dos/write_all.h"

#include <unistd.h>

#include <cerrno>

// Loops over write, moving done on by what each call took: 10 bytes with 4 taken leave 6 from
// offset 4.
int WriteAll(int fd, const void* buf, std::size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(buf);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, p + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    // done would not advance here, so going on could loop forever.
    if (n == 0)
      return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}
