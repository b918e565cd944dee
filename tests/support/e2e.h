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
#ifndef DOVRAKE_TESTS_SUPPORT_E2E_H_
#define DOVRAKE_TESTS_SUPPORT_E2E_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct RunResult {
  std::string out;         // every byte of standard output
  std::string err;         // every byte of standard error
  int exit_code = -1;      // -1 unless the child exited normally
  int term_signal = 0;     // the signal that ended the child, 0 if none
  bool timed_out = false;  // the child was killed after kRunTimeoutSeconds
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

// A node set up as a new user would: directories NETMAIL and OUT, and
// DOVRAKE.CFG at the root with the lines "PRIMARY_ZONE 2", "ADDRESS 280/1",
// "NETMAIL C:\NETMAIL" and "OUTBOUND C:\OUT", each ending in CR LF, followed
// by extra_config_lines as given (build them with Crlf).
void MakeNode(const TempDrive& d, const std::string& extra_config_lines = "");

// Runs the program on drive d with args as its host arguments.
RunResult RunDovrake(const TempDrive& d, const std::vector<std::string>& args,
                     const RunOptions& opt = {});

// Each line followed by CR LF; "" gives an empty line.
std::string Crlf(std::initializer_list<std::string_view> lines);

// The banner: its three lines and the empty line, as printed on every run.
std::string BannerText();
// The announcement of the configuration file: "Reading PATH..." and an empty line.
std::string ReadingText(std::string_view upper_path);
// The end of a completed run without a D'Bridge directory: an empty line,
// "Elapsed Time... N Second(s)" and an empty line.
std::string FinishText(int seconds = 0);
// out with the digits of every "Elapsed Time... N" replaced by one 0, so a
// run compares equal to FinishText() however long it took.
std::string MaskElapsed(std::string out);
// out without a leading BannerText() (unchanged when it does not start so).
std::string AfterBanner(const std::string& out);
// What a run printed after the banner and "Reading CONFIG...", with the
// elapsed seconds masked; a run that did not begin so fails the test.
std::string AfterReading(const RunResult& r, const std::string& config = "DOVRAKE.CFG");

// A stored message file split into its header fields and its body. Text
// fields hold the bytes before the field's first NUL (all of them when there
// is none); numbers are read low byte first.
struct StoredMsg {
  std::string from, to, subject, date;
  int times_read = 0, cost = 0, reply_to = 0, next_reply = 0;
  int dest_net = 0, dest_node = 0, orig_net = 0, orig_node = 0;  // 16-bit signed
  unsigned attribute = 0;
  std::string fill;  // the 8 unused bytes
  std::string body;  // every byte after the 190-byte header
  std::string raw;   // the whole file
};
// False when bytes is shorter than the 190-byte header.
bool ParseStoredMsg(const std::string& bytes, StoredMsg* m);

#endif  // DOVRAKE_TESTS_SUPPORT_E2E_H_
