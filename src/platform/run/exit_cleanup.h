// What every way out of the run must undo: temporary files not yet
// committed, busy flags the run still owns, and the terminal settings
// changed while the console is read.
#ifndef DOVRAKE_PLATFORM_RUN_EXIT_CLEANUP_H_
#define DOVRAKE_PLATFORM_RUN_EXIT_CLEANUP_H_

#include <string_view>

// Temporary files of NewFile. False when every slot is taken.
bool RegisterTempFile(std::string_view host_path);
void ForgetTempFile(std::string_view host_path);
// The same for the file name in the directory held open as dir_fd (see
// RegisterEraseOnExitAt).
bool RegisterTempFileAt(int dir_fd, std::string_view name);
void ForgetTempFileAt(int dir_fd, std::string_view name);

// Files the run owns for a while (NewFileCommitErasedOnExit). Registering a
// path twice keeps one slot. False when every slot is taken.
bool RegisterEraseOnExit(std::string_view host_path);
void ForgetEraseOnExit(std::string_view host_path);
// The same for the file name in the directory held open as dir_fd, which is
// erased there, wherever the directory has gone. The descriptor must stay
// open until the file is forgotten.
bool RegisterEraseOnExitAt(int dir_fd, std::string_view name);
void ForgetEraseOnExitAt(int dir_fd, std::string_view name);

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
