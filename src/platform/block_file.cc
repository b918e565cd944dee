// Block files (placeholder).
#include "platform/block_file.h"

#include "platform/dos_error.h"

// Answers opens, creates, reads, writes and commits with a fixed error code and touches no file,
// so callers take their failure paths.
int BlockOpen(const Text&, BlockFile*) {
  return kFileNotFound;
}
int BlockOpenRegular(const Text&, BlockFile*) {
  return kFileNotFound;
}
int BlockCreate(const Text&, BlockFile*) {
  return kAccessDenied;
}
// The count is set to 0 although the read fails, so a caller that looks at it finds no stale
// value.
int BlockRead(BlockFile*, void*, std::size_t, std::size_t* got) {
  *got = 0;
  return kFileNotOpen;
}
int BlockWrite(BlockFile*, const void*, std::size_t) {
  return kFileNotOpen;
}
int BlockSize(BlockFile*, int32_t* size) {
  *size = 0;
  return kFileNotOpen;
}
int BlockTruncate(BlockFile*) {
  return kFileNotOpen;
}
int BlockClose(BlockFile*) {
  return kFileNotOpen;
}
int EraseFile(const Text&) {
  return kFileNotFound;
}
int NewFileBegin(const Text&, NewFile*) {
  return kAccessDenied;
}
int NewFileCommit(NewFile*, const Text&) {
  return kAccessDenied;
}
void NewFileAbandon(NewFile*) {}
int SyncDirectory(const Text&) {
  return 0;
}
