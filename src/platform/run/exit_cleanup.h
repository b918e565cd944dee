// What every way out of the run must undo: temporary files not yet
// committed, busy flags the run still owns, and the terminal settings
// changed while the console is read.
#ifndef DOVRAKE_PLATFORM_RUN_EXIT_CLEANUP_H_
#define DOVRAKE_PLATFORM_RUN_EXIT_CLEANUP_H_

#include <string_view>

// The one registry of files that every way out removes: temporary files of
// NewFile not yet committed, and files the run owns for a while
// (NewFileCommitErasedOnExit: a busy flag). path is a host path with dir_fd
// AT_FDCWD, or a name in the directory held open as dir_fd, which is erased
// there, wherever the directory has gone; the descriptor must stay open
// until the file is forgotten. Registering a file twice keeps one slot.
// False when every slot is taken.
bool RemoveOnExit(int dir_fd, std::string_view path);
// Takes the file off the registry; the file itself is not touched.
void ForgetOnExit(int dir_fd, std::string_view path);

// The terminal of standard input, saved before the suspend key is switched
// off; restored by RestoreTerminal and on every way out.
void SaveTerminal();
void RestoreTerminal();

// Removes every registered file and restores the terminal. Safe to call from
// a signal handler.
void RunExitCleanup();

// Forgets every registered file, leaving it where it is, and the saved
// terminal: the registries as a fresh run finds them (for a test that starts
// the run over).
void ForgetAllOnExit();

#endif  // DOVRAKE_PLATFORM_RUN_EXIT_CLEANUP_H_
