// Sizing and truncating ARCmail bundles.
#include "commands/bundle_file.h"

#include "platform/dos/dos_error.h"
#include "platform/files/block_file.h"
#include "platform/run/run_error.h"

int32_t FileSizeOf(const NewFileDir& dir, const SharedName& name) {
  BlockFile f;
  if (BlockOpenRegularIn(dir, name, &f) != kDosOk)
    return -1;
  int32_t size = 0;
  int rc = BlockSize(&f, &size);
  if (rc != kDosOk)
    RunError(rc, kSiteBundleSize);
  rc = BlockClose(&f);
  if (rc != kDosOk)
    RunError(rc, kSiteBundleSizeClose);
  return size;
}

void TruncateFile(const NewFileDir& dir, const SharedName& name) {
  // The bundle is cut through the very file that was opened, not re-created
  // by name: re-creating would be a second lookup of the name, and whatever
  // had been put there in between (a link to a file outside the outbound
  // directory) would be the file that gets emptied.
  BlockFile f;
  if (BlockOpenRegularIn(dir, name, &f) != kDosOk)
    return;
  int rc = BlockTruncate(&f);
  if (rc != kDosOk)
    RunError(rc, kSiteBundleTruncate);
  rc = BlockClose(&f);
  if (rc != kDosOk)
    RunError(rc, kSiteBundleTruncateClose);
}
