// The host side of the end-to-end tests: temporary drives and child runs.
#include "support/e2e.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "gtest/gtest.h"

namespace fs = std::filesystem;

namespace {

// Lets a test write `OUT\00680038.CLO` or `OUT/00680038.CLO` for the same host entry; letter case
// is left alone.
std::string HostRel(const std::string& rel) {
  std::string r = rel;
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

// Gives the owner full rights on every directory below path, so that a test
// that made a directory read-only does not leave it behind.
void OpenUpTree(const fs::path& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link to a directory counts as no directory and
  // the chmod below never reaches through it to a place outside the tree.
  if (!fs::is_directory(fs::symlink_status(path, ec)))
    return;
  // This has to come before the listing: a directory without read and search permission could not
  // be walked, and its contents would stay closed.
  chmod(path.c_str(), 0700);
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    OpenUpTree(it->path());
  }
}

// "Sanitizer" stands in the reports of AddressSanitizer and LeakSanitizer, while
// UndefinedBehaviorSanitizer marks its findings with "runtime error:".
bool HasSanitizerReport(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos ||
         err.find("runtime error:") != std::string::npos;
}

}  // namespace

TempDrive::TempDrive() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/dovrake-e2e-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  // mkdtemp puts the real name over the X characters in place, so it needs a writable buffer that
  // ends in a NUL.
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
    // root_ stays empty here, which is how the destructor knows there is nothing to remove.
    return;
  }
  // The resolved path, so the working directory of a run (which the host
  // reports resolved) lies under the drive root as given.
  char real[PATH_MAX];
  root_ = realpath(buf.data(), real) ? real : buf.data();
}

TempDrive::~TempDrive() {
  if (root_.empty())
    return;
  OpenUpTree(root_);
  std::error_code ec;
  // With an error_code a failed removal is not thrown; an exception leaving a destructor would end
  // the whole test process.
  fs::remove_all(root_, ec);
}

OffDrive::OffDrive() {
  char tmpl[] = "/tmp/dovrake-offdrive-XXXXXX";
  if (mkdtemp(tmpl) != nullptr)
    dir_ = tmpl;
}

OffDrive::~OffDrive() {
  if (dir_.empty())
    return;
  OpenUpTree(dir_);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string OffDrive::Put(const std::string& name) const {
  const std::string path = dir_ + "/" + name;
  std::ofstream(path, std::ios::binary) << "data";
  return path;
}

std::string TempDrive::Host(const std::string& rel) const {
  std::string r = HostRel(rel);
  // Leading separators are dropped so that rel is always joined below the root: `\OUT\A` becomes
  // "/OUT/A", then "OUT/A", then root_ + "/OUT/A".
  while (!r.empty() && r.front() == '/')
    r.erase(0, 1);
  return r.empty() ? root_ : root_ + "/" + r;
}

void TempDrive::Write(const std::string& rel, const std::string& bytes) const {
  fs::path p = Host(rel);
  std::error_code ec;
  // The error code is not looked at, because a parent that could not be made also makes the open
  // below fail, and that is reported after the close.
  fs::create_directories(p.parent_path(), ec);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffered bytes, so a write that fails only at that point still shows
  // in the stream state tested next.
  f.close();
  if (!f)
    ADD_FAILURE() << "cannot write " << p;
}

std::string TempDrive::Read(const std::string& rel) const {
  std::ifstream f(Host(rel), std::ios::binary);
  if (!f) {
    ADD_FAILURE() << "cannot read " << Host(rel);
    return "";
  }
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool TempDrive::Exists(const std::string& rel) const {
  struct stat st;
  return lstat(Host(rel).c_str(), &st) == 0;
}

void TempDrive::MakeDir(const std::string& rel) const {
  std::error_code ec;
  fs::create_directories(Host(rel), ec);
  if (ec)
    ADD_FAILURE() << "cannot make " << Host(rel) << ": " << ec.message();
}

std::vector<std::string> TempDrive::List(const std::string& rel) const {
  std::vector<std::string> names;
  DIR* dir = opendir(Host(rel).c_str());
  if (dir == nullptr) {
    ADD_FAILURE() << "cannot list " << Host(rel);
    return names;
  }
  while (struct dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n != "." && n != "..")
      names.push_back(n);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

void MakeNode(const TempDrive& d, const std::string& extra_config_lines) {
  d.MakeDir("NETMAIL");
  d.MakeDir("OUT");
  d.Write("DOVRAKE.CFG", Crlf({"PRIMARY_ZONE 2", "ADDRESS 280/1", "NETMAIL C:\\NETMAIL",
                               "OUTBOUND C:\\OUT"}) +
                             extra_config_lines);
}

RunResult RunDovrake(const TempDrive& d, const std::vector<std::string>& args,
                     const RunOptions& opt) {
  // Any early return hands back the defaults, exit_code -1 and pid -1, beside the test failure
  // already recorded.
  RunResult result;
  std::string binary = opt.binary.empty() ? DOVRAKE_BINARY : opt.binary;

  // The environment, later entries replacing earlier ones of the same name.
  std::vector<std::pair<std::string, std::string>> env;
  auto set = [&env](const std::string& name, const std::string& value) {
    for (auto& e : env) {
      if (e.first == name) {
        e.second = value;
        return;
      }
    }
    env.emplace_back(name, value);
  };
  set("DOVRAKE_DRIVE_C", d.root());
  if (!opt.path_dirs.empty()) {
    std::string path;
    for (const std::string& dir : opt.path_dirs) {
      if (!path.empty())
        path += ':';
      // rfind with position 0 tests only for a leading "/". The entries {"UTIL", "/bin"} give the
      // drive root + "/UTIL:/bin".
      path += dir.rfind('/', 0) == 0 ? dir : d.Host(dir);
    }
    set("PATH", path);
  }
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(name))
      set(name, v);
  }
  for (const auto& e : opt.env)
    set(e.first, e.second);

  std::vector<std::string> env_strings;
  for (const auto& e : env)
    env_strings.push_back(e.first + "=" + e.second);
  // The pointers are taken only once env_strings is complete, since growing that vector could move
  // its strings and leave them dangling. The same holds for argv below.
  std::vector<char*> envp;
  for (std::string& s : env_strings)
    envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings{binary};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  std::string cwd = d.Host(opt.cwd);

  int in[2], out[2], err[2];
  // Close-on-exec drops the child's spare copies of all six ends. Otherwise the child would hold
  // the write end of its own standard input and never see its end. The copies made by dup2 do not
  // carry the flag, so 0, 1 and 2 survive.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
      pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return result;
  }
  // True when a stop was asked for, not when it has happened; stop_sent tells that.
  const bool stopped = opt.stop_after_creating >= 0;
  if (stopped)
    fcntl(out[1], F_SETPIPE_SZ, 4096);
  // A child that ends without reading all its input must not kill the test.
  signal(SIGPIPE, SIG_IGN);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return result;
  }
  result.pid = pid;
  if (pid == 0) {
    // An ignored signal and the signal mask both pass through execve, so they are reset here for
    // the program to start with normal signal handling.
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(cwd.c_str()) != 0) {
      std::fprintf(stderr, "e2e: cannot enter %s\n", cwd.c_str());
      // _exit skips the exit handlers and stdio buffers inherited from the test process. The
      // message goes through the pipe on descriptor 2 and so ends up in result.err.
      _exit(127);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    std::fprintf(stderr, "e2e: cannot run %s: %s\n", binary.c_str(),
                 std::strerror(errno));
    _exit(127);
  }
  // The parent must let go of the child's ends: while it held a write end itself, reading the
  // outputs would never reach end of file and the loop would run to the deadline.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (opt.started)
    opt.started(pid);
  // The "Creating" lines seen so far, while a stop is still to come.
  int creating_seen = 0;
  std::size_t creating_at = 0;
  bool stop_sent = false;
  // Searches all the output collected so far, starting after the last hit, so a "Creating " split
  // between two reads is found once its rest arrives. With a limit of 2 and hits at 0 and 40,
  // creating_at goes to 9 and then 49, and the signal is sent once.
  auto stop_when_due = [&] {
    if (!stopped || stop_sent)
      return;
    for (std::size_t hit;
         (hit = result.out.find("Creating ", creating_at)) != std::string::npos;) {
      ++creating_seen;
      creating_at = hit + 9;
    }
    if (creating_seen >= opt.stop_after_creating) {
      kill(pid, opt.stop_signal);
      stop_sent = true;
    }
  };
  // Called before any output is read, so that a limit of 0 takes effect at once.
  stop_when_due();

  // Feed standard input and collect both outputs until the child closes them.
  int in_fd = in[1];
  // A blocking write of a large input could wait on a child that is itself waiting for its full
  // output pipe to be read.
  fcntl(in_fd, F_SETFL, O_NONBLOCK);
  std::size_t in_done = 0;
  if (opt.stdin_bytes.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  int out_fd = out[0], err_fd = err[0];
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(kRunTimeoutSeconds);
  while (out_fd >= 0 || err_fd >= 0) {
    struct pollfd fds[3];
    nfds_t n = 0;
    if (out_fd >= 0)
      fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0)
      fds[n++] = {err_fd, POLLIN, 0};
    if (in_fd >= 0)
      fds[n++] = {in_fd, POLLOUT, 0};
    // Worked out anew each round, so the limit covers the whole run and not each single wait.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // After EINTR the revents fields still hold the 0 they were set to, so the loop below does
    // nothing and the next round polls again.
    if (poll(fds, n, static_cast<int>(left.count())) < 0 && errno != EINTR)
      break;
    for (nfds_t i = 0; i < n; ++i) {
      // Any event counts, a hang-up too: the read below then returns 0 and the descriptor gets
      // closed.
      if (fds[i].revents == 0)
        continue;
      int fd = fds[i].fd;
      if (fd == in_fd) {
        ssize_t w = write(in_fd, opt.stdin_bytes.data() + in_done,
                          opt.stdin_bytes.size() - in_done);
        if (w > 0)
          in_done += static_cast<std::size_t>(w);
        // A child that no longer reads gives EPIPE; the rest of the input is then counted as sent
        // so that the pipe is closed below. EAGAIN leaves in_done as it is for a later round.
        if (w < 0 && errno != EAGAIN)
          in_done = opt.stdin_bytes.size();
        if (in_done == opt.stdin_bytes.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t r = read(fd, buf, sizeof buf);
      if (r > 0) {
        (fd == out_fd ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
        if (fd == out_fd)
          stop_when_due();
      } else if (r == 0 || errno != EINTR) {
        // End of file, or a read error other than EINTR, takes this descriptor out of the poll
        // set; the loop ends when both outputs are gone.
        close(fd);
        (fd == out_fd ? out_fd : err_fd) = -1;
      }
    }
  }
  if (in_fd >= 0)
    close(in_fd);
  if (out_fd >= 0)
    close(out_fd);
  if (err_fd >= 0)
    close(err_fd);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Only one of the two fields is set: a child ended by a signal keeps exit_code -1, and one that
  // exited keeps term_signal 0.
  if (WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    result.term_signal = WTERMSIG(status);

  if (!result.err.empty())
    std::fwrite(result.err.data(), 1, result.err.size(), stderr);
  if (HasSanitizerReport(result.err))
    ADD_FAILURE() << "sanitizer report from the run";
  if (result.timed_out)
    ADD_FAILURE() << "run killed after " << kRunTimeoutSeconds << " s";
  return result;
}

std::string AfterReading(const RunResult& r, const std::string& config) {
  const std::string head = BannerText() + ReadingText(config);
  const std::string out = MaskElapsed(r.out);
  EXPECT_EQ(out.substr(0, head.size()), head);
  // The length is capped because the check above does not stop the function, and substr throws
  // when its start lies past the end of a shorter output.
  return out.substr(std::min(head.size(), out.size()));
}

std::map<int, StoredMsg> StoredMsgsByNumber(const TempDrive& d, const std::string& rel) {
  static const std::regex kMsgName("([0-9]+)\\.MSG", std::regex::icase);
  std::map<int, StoredMsg> msgs;
  for (const std::string& name : d.List(rel)) {
    std::smatch m;
    // The whole name must match, so "12.MSG.BAK" is passed over while "12.msg" is taken.
    if (!std::regex_match(name, m, kMsgName))
      continue;
    // The entry is made before parsing, so a file that fails to parse still has its number in the
    // map. Names such as "01.MSG" and "1.MSG" share one entry.
    EXPECT_TRUE(ParseStoredMsg(d.Read(rel + "/" + name), &msgs[std::stoi(m[1])])) << name;
  }
  return msgs;
}

void SetAge(const std::string& host_path, int seconds) {
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= seconds;
  // Access and modification time are both moved back; 3600 makes the file look an hour old.
  times[1] = times[0];
  ASSERT_EQ(utimensat(AT_FDCWD, host_path.c_str(), times, 0), 0);
}
