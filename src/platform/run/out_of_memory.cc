// The handler of a failed allocation: it gives back a reserve held from the
// start, so that the report and the exit cleanup, which allocate a little
// themselves, still find the memory they need.
#include "platform/run/out_of_memory.h"

#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "platform/dos/dos_error.h"
#include "platform/run/code_sites.h"
#include "platform/run/run_error.h"

namespace {

constexpr std::size_t kReserveBytes = std::size_t{256} * 1024;
void* g_reserve = nullptr;

void OnOutOfMemory() {
  if (g_reserve == nullptr) {
    // Out of memory again on the way out: nothing more can be reported.
    _exit(kNotEnoughMemory);
  }
  std::free(g_reserve);
  g_reserve = nullptr;
  RunError(kNotEnoughMemory, kSiteOutOfMemory);
}

}  // namespace

void CatchOutOfMemory() {
  if (g_reserve == nullptr)
    g_reserve = std::malloc(kReserveBytes);
  std::set_new_handler(OnOutOfMemory);
}
