// The fixed registry that every way out of the run walks, Ctrl-Break
// included.
//
// The registry is a fixed array of host paths (or names in a directory held
// open), so the Ctrl-Break handler can walk them with async-signal-safe calls
// only (unlinkat, tcsetattr, _exit).
// A slot is filled before it is marked used and marked free before it is
// reused, so the handler never sees half a path.
#include "platform/run/exit_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kSlots = 128;
constexpr std::size_t kPathBytes = 4096;

struct Registry {
  char path[kSlots][kPathBytes];
  int dir_fd[kSlots];  // AT_FDCWD for an absolute path
  volatile sig_atomic_t used[kSlots];
  int count;  // slots in use, so that forgetting costs nothing when none is
};
Registry g_registry;

volatile sig_atomic_t g_terminal_saved = 0;
struct termios g_terminal;

bool SameSlot(const Registry& r, int i, int dir_fd, std::string_view p) {
  return r.used[i] && r.dir_fd[i] == dir_fd && std::strlen(r.path[i]) == p.size() &&
         std::memcmp(r.path[i], p.data(), p.size()) == 0;
}

bool Register(Registry* r, int dir_fd, std::string_view p) {
  if (p.empty() || p.size() >= kPathBytes)
    return false;
  if (r->count > 0) {
    for (int i = 0; i < kSlots; ++i) {
      if (SameSlot(*r, i, dir_fd, p))
        return true;
    }
  }
  for (int i = 0; i < kSlots; ++i) {
    if (r->used[i])
      continue;
    std::memcpy(r->path[i], p.data(), p.size());
    r->path[i][p.size()] = '\0';
    r->dir_fd[i] = dir_fd;
    r->used[i] = 1;
    ++r->count;
    return true;
  }
  return false;
}

void Forget(Registry* r, int dir_fd, std::string_view p) {
  // The slots in use are looked at until every one has been seen.
  for (int i = 0, seen = 0; i < kSlots && seen < r->count; ++i) {
    if (!r->used[i])
      continue;
    ++seen;
    if (SameSlot(*r, i, dir_fd, p)) {
      r->used[i] = 0;
      --r->count;
      --seen;
    }
  }
}

void UnlinkAll(Registry* r) {
  for (int i = 0; i < kSlots; ++i) {
    if (!r->used[i])
      continue;
    r->used[i] = 0;
    unlinkat(r->dir_fd[i], r->path[i], 0);
  }
  r->count = 0;
}

}  // namespace

bool RemoveOnExit(int dir_fd, std::string_view path) {
  return Register(&g_registry, dir_fd, path);
}

void ForgetOnExit(int dir_fd, std::string_view path) {
  Forget(&g_registry, dir_fd, path);
}

void SaveTerminal() {
  if (g_terminal_saved)
    return;
  if (tcgetattr(STDIN_FILENO, &g_terminal) == 0)
    g_terminal_saved = 1;
}

void RestoreTerminal() {
  if (!g_terminal_saved)
    return;
  tcsetattr(STDIN_FILENO, TCSANOW, &g_terminal);
  g_terminal_saved = 0;
}

void RunExitCleanup() {
  UnlinkAll(&g_registry);
  RestoreTerminal();
}

void ForgetAllOnExit() {
  for (int i = 0; i < kSlots; ++i)
    g_registry.used[i] = 0;
  g_registry.count = 0;
  g_terminal_saved = 0;
}
