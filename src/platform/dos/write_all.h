// Every byte of a buffer written to a descriptor, however the host splits
// the write: a short write goes on where it stopped, a signal's EINTR is
// tried again.
#ifndef DOVRAKE_PLATFORM_DOS_WRITE_ALL_H_
#define DOVRAKE_PLATFORM_DOS_WRITE_ALL_H_

#include <cstddef>

// 0 when all count bytes are written; else the host's errno, or ENOSPC where
// the host wrote nothing without saying why (a full disk, a file size
// limit). errno is left as the host set it (0 after a write of nothing,
// when it was 0 before).
int WriteAll(int fd, const void* buf, std::size_t count);

#endif  // DOVRAKE_PLATFORM_DOS_WRITE_ALL_H_
