// Opening an entry of a directory of the node (an outbound, a zone outbound,
// a point directory) through the directory held open, so that nothing another
// user puts there leads out of the node's tree: a link at the name is never
// followed, a file is taken only when it is a regular file, and nothing
// blocks on a FIFO or a device.
//
// Calling sequence: dir_fd is a directory held open (by its path, or by an
// earlier NodeOpenDir); name is one component, spelt as the host has it.
//
//   int fd;
//   struct stat st;
//   switch (NodeOpenFile(dir_fd, name, O_RDONLY, &fd, &st)) {
//     case NodeOpen::kOpened:    ... use fd, then close(fd)
//     case NodeOpen::kGone:      nothing under the name
//     case NodeOpen::kLink:      a symbolic link, left alone
//     case NodeOpen::kOtherKind: a directory, FIFO, device or socket
//     case NodeOpen::kFailed:    refused; errno tells why
//   }
//
// Nothing here prints or notes a failure; errno is left as the failed call
// set it. The name may also be an absolute host path, with dir_fd
// AT_FDCWD.
#ifndef DOVRAKE_PLATFORM_FILES_NODE_OPEN_H_
#define DOVRAKE_PLATFORM_FILES_NODE_OPEN_H_

#include <sys/stat.h>

enum class NodeOpen { kOpened, kGone, kLink, kOtherKind, kFailed };

// A regular file, opened with access (O_RDONLY, O_RDWR, O_WRONLY, with
// O_APPEND or not) and O_NONBLOCK, which a regular file ignores; *st is what
// the open file is.
NodeOpen NodeOpenFile(int dir_fd, const char* name, int access, int* fd, struct stat* st);

// A directory, held open for reading its entries and opening what it holds.
NodeOpen NodeOpenDir(int dir_fd, const char* name, int* fd);

// The DOS error of a result other than kOpened, right after the call:
// kFileNotFound for a name that is gone (kGone, or ENOENT or ENOTDIR from
// the host), kAccessDenied for a link or another kind of entry, else the
// error of errno.
int NodeOpenDosError(NodeOpen result);

#endif  // DOVRAKE_PLATFORM_FILES_NODE_OPEN_H_
