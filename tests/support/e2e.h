// End-to-end test support: a temporary drive C:, fixture files on it, and a
// run of the real program on that drive with given parameters, working
// directory, PATH and standard input.
//
// This is the host side of the tests, so it may use POSIX freely; the program
// under test sees only what RunDovrake hands it.
//
// Typical use:
//
//   TempDrive d;                       // a fresh directory, mapped as C:
//   MakeNode(d);                       // NETMAIL, OUT and DOVRAKE.CFG at C:\ .
//   d.Write("OUT/00680038.CLO", Crlf({"#C:\\OUT\\00680038.SU0"}));
//   RunResult r = RunDovrake(d, {});   // runs in C:\ with an empty PATH
//   EXPECT_EQ(r.exit_code, 0);
//   EXPECT_EQ(MaskElapsed(r.out), BannerText() + ... + FinishText());
//
// The child runs with a clean environment: DOVRAKE_DRIVE_C (the drive root),
// PATH built from RunOptions::path_dirs (left unset when that list is empty),
// the sanitizer options of the test process when it has them, then
// RunOptions::env, whose entries replace any of the above with the same name.
// Its standard error is copied to the test's standard error; a sanitizer
// report found there fails the current test.
//
// The console texts (console_text.h) and the stored-message helpers
// (stored_msg.h) come along with this header, since nearly every end-to-end
// test needs them.
#ifndef DOVRAKE_TESTS_SUPPORT_E2E_H_
#define DOVRAKE_TESTS_SUPPORT_E2E_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/console_text.h"
#include "support/stored_msg.h"

struct RunResult {
  std::string out;         // every byte of standard output
  std::string err;         // every byte of standard error
  int exit_code = -1;      // -1 unless the child exited normally
  int term_signal = 0;     // the signal that ended the child, 0 if none
  bool timed_out = false;  // the child was killed after kRunTimeoutSeconds
  int pid = -1;            // the child's process id
};

struct RunOptions {
  // Working directory, relative to the drive root: "" is C:\, "MAIL" C:\MAIL.
  std::string cwd;
  // Piped to standard input; the pipe is closed after the last byte, so an
  // empty value reads as an immediate end of input.
  std::string stdin_bytes;
  // Host PATH entries. A relative entry ("UTIL") lies under the drive root; an
  // entry that begins with "/" is taken as a host path as it stands (to try a
  // directory that lies on no drive). Empty: PATH is not set at all.
  std::vector<std::string> path_dirs;
  // Extra environment, e.g. {"DOVRAKE_NAME_CASE", "lower"}; replaces a
  // variable of the same name set above (PATH and DOVRAKE_DRIVE_C included).
  std::vector<std::pair<std::string, std::string>> env;
  // Program to run; empty means the program built with these tests.
  std::string binary;
  // Called in the test process with the child's pid as soon as it is
  // started, while its output is being collected.
  std::function<void(pid_t)> started;
  // Stops the run from outside: once the child has printed this many
  // "Creating" lines (at once when 0) it gets stop_signal. Its standard
  // output then goes through a pipe of one page, so the child is at most a
  // few dozen lines ahead of what has been read and the signal falls near
  // the chosen line. -1: the run is left to end by itself.
  int stop_after_creating = -1;
  int stop_signal = 0;
};

// A child still running after this long is killed (RunResult::timed_out).
constexpr int kRunTimeoutSeconds = 60;

// A directory made with mkdtemp, mapped as drive C: by RunDovrake, and
// removed with everything in it (read-only entries too) by the destructor.
// Relative names use "/" or "\" and are taken exactly as given on the host:
// the case of a name is the case written.
class TempDrive {
 public:
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  const std::string& root() const { return root_; }
  // The host path of rel; "" gives the root.
  std::string Host(const std::string& rel) const;
  // Writes bytes to rel, creating missing parent directories.
  void Write(const std::string& rel, const std::string& bytes) const;
  // The bytes of rel; a missing or unreadable file fails the test and gives "".
  std::string Read(const std::string& rel) const;
  // Whether rel names an entry of any kind (a dangling link counts).
  bool Exists(const std::string& rel) const;
  // Creates rel and its missing parents.
  void MakeDir(const std::string& rel) const;
  // The host names in directory rel, sorted bytewise, without "." and "..".
  std::vector<std::string> List(const std::string& rel) const;

 private:
  std::string root_;
};

// A directory outside every drive (made with mkdtemp under /tmp), for files
// and spools that no drive holds; removed with everything in it.
class OffDrive {
 public:
  OffDrive();
  ~OffDrive();
  OffDrive(const OffDrive&) = delete;
  OffDrive& operator=(const OffDrive&) = delete;

  const std::string& dir() const { return dir_; }
  // Writes "data" to the file name in it; gives its host path.
  std::string Put(const std::string& name) const;

 private:
  std::string dir_;
};

// A node set up as a new user would: directories NETMAIL and OUT, and
// DOVRAKE.CFG at the root with the lines "PRIMARY_ZONE 2", "ADDRESS 280/1",
// "NETMAIL C:\NETMAIL" and "OUTBOUND C:\OUT", each ending in CR LF, followed
// by extra_config_lines as given (build them with Crlf).
void MakeNode(const TempDrive& d, const std::string& extra_config_lines = "");

// Makes the file at host_path last modified seconds ago (a busy flag of an
// age, say).
void SetAge(const std::string& host_path, int seconds);

// Runs the program on drive d with args as its host arguments.
RunResult RunDovrake(const TempDrive& d, const std::vector<std::string>& args,
                     const RunOptions& opt = {});

// What a run printed after the banner and "Reading CONFIG...", with the
// elapsed seconds masked; a run that did not begin so fails the test.
std::string AfterReading(const RunResult& r, const std::string& config = "DOVRAKE.CFG");

// Every stored message N.MSG (either case) of directory rel, by its number;
// a file that holds no whole header fails the test.
std::map<int, StoredMsg> StoredMsgsByNumber(const TempDrive& d,
                                            const std::string& rel = "NETMAIL");

#endif  // DOVRAKE_TESTS_SUPPORT_E2E_H_
