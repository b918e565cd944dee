// What every way out of the run must undo: temporary files not yet
// committed, busy flags the run still owns, and the terminal settings
// changed while the console is read.
#ifndef DOVRAKE_PLATFORM_EXIT_CLEANUP_H_
#define DOVRAKE_PLATFORM_EXIT_CLEANUP_H_

#include <string_view>

// Temporary files of NewFile. False when every slot is taken.
bool RegisterTempFile(std::string_view host_path);
void ForgetTempFile(std::string_view host_path);

// Files the run owns for a while (NewFileCommitErasedOnExit). Registering a
// path twice keeps one slot. False when every slot is taken.
bool RegisterEraseOnExit(std::string_view host_path);
void ForgetEraseOnExit(std::string_view host_path);

// The terminal of standard input, saved before the suspend key is switched
// off; restored by RestoreTerminal and on every way out.
void SaveTerminal();
void RestoreTerminal();

// Removes every registered file and restores the terminal. Safe to call from
// a signal handler.
void RunExitCleanup();

#endif  // DOVRAKE_PLATFORM_EXIT_CLEANUP_H_
