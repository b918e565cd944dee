// The run log file: held lines, then appends of one whole line per write, so
// runs that log at the same time (a conversion and a CLEANUP) never mix
// their lines.
#include "platform/run/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_path.h"
#include "platform/dos/write_all.h"

namespace {

RunLog g_log;

// Standard error directly: the warning is about the log, so it cannot go
// into it.
void WarnOnce(const std::string& host, std::string_view reason) {
  std::string line = "dovrake: log file " + host + ": ";
  line += reason;
  line += "; the run goes on without its log\n";
  WriteAll(STDERR_FILENO, line.data(), line.size());
}

void GiveUp(std::string_view reason) {
  if (g_log.fd >= 0)
    close(g_log.fd);
  g_log.fd = -1;
  g_log.state = LogState::kOff;
  g_log.held.clear();
  WarnOnce(g_log.host, reason);
}

void Give(int err) {
  GiveUp(std::strerror(err));
}

// The log is a file that other users may reach (a log directory writable by
// the group, a planted name), so it is opened as files other programs share
// are: never through a link at its name, never waiting (a FIFO), only when
// it is a regular file, and only when its owner's bits let it be written,
// which root would otherwise pass over.
int OpenLog(const std::string& host) {
  const int fd =
      open(host.c_str(),
           O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK,
           0640);
  if (fd < 0) {
    if (errno == ELOOP)
      GiveUp("a symbolic link");
    else if (errno == ENXIO)  // a FIFO that no one reads, a socket
      GiveUp("not a regular file");
    else
      Give(errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    Give(err);
    return -1;
  }
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
    close(fd);
    GiveUp(S_ISREG(st.st_mode) ? "read-only (the owner has no write permission)"
                               : "not a regular file");
    return -1;
  }
  return fd;
}

// A line goes into the log with every control byte as \xNN: a flow line or
// a name from another program must not reach a terminal that shows the log
// as control text (a window title, a cleared screen), nor end a log line.
void AppendEscaped(std::string* out, std::string_view line) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7F) {
      *out += ch;
      continue;
    }
    *out += "\\x";
    *out += kHex[c >> 4];
    *out += kHex[c & 0xF];
  }
}

void Append(char mark, std::time_t when, std::string_view line) {
  std::string entry = RunLogEntry(mark, when, static_cast<unsigned long>(getpid()), line);
  entry += '\n';
  const int err = WriteAll(g_log.fd, entry.data(), entry.size());
  if (err != 0)
    Give(err);
}

// The host file that the configuration's value names; false with *err, or
// with *cwd_on_no_drive when the path counts from a working directory on no
// drive.
bool HostOfLogPath(const Text& path, std::string* host, int* err, bool* cwd_on_no_drive) {
  if (path.view()[0] == '/') {
    *host = std::string(path.view());
    return true;
  }
  HostPath hp;
  const int rc = ResolveDosPath(path, Resolve::kCreate, &hp);
  if (hp.cwd_on_no_drive) {
    *cwd_on_no_drive = true;
    return false;
  }
  if (rc != 0 || hp.name.empty() || hp.device != Device::kNone) {
    *host = std::string(path.view());
    *err = hp.device != Device::kNone || hp.name.empty() ? EISDIR : ENOENT;
    return false;
  }
  *host = hp.Full();
  return true;
}

}  // namespace

std::string RunLogEntry(char mark, std::time_t when, unsigned long pid,
                        std::string_view line) {
  struct tm local = {};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%d %b %H:%M:%S", &local);
  std::string entry;
  entry += mark;
  entry += ' ';
  entry += stamp;
  entry += " [";
  entry += std::to_string(pid);
  entry += "] ";
  AppendEscaped(&entry, line);
  return entry;
}

int RunLogStart(const Text& path) {
  if (g_log.state != LogState::kHolding)
    return kDosOk;
  if (path.empty()) {
    g_log.state = LogState::kOff;
    g_log.held.clear();
    return kDosOk;
  }
  int err = 0;
  bool cwd_on_no_drive = false;
  if (!HostOfLogPath(path, &g_log.host, &err, &cwd_on_no_drive)) {
    if (cwd_on_no_drive)
      return kPathNotFound;
    Give(err);
    return kDosOk;
  }
  g_log.fd = OpenLog(g_log.host);
  if (g_log.fd < 0)
    return kDosOk;
  g_log.state = LogState::kOpen;
  std::vector<HeldLine> held;
  held.swap(g_log.held);
  for (const HeldLine& h : held) {
    if (g_log.state == LogState::kOpen)
      Append(h.mark, h.when, h.line);
  }
  return kDosOk;
}

void RunLogWrite(char mark, std::string_view line) {
  if (g_log.state == LogState::kOff || line.empty())
    return;
  if (g_log.state == LogState::kHolding) {
    if (g_log.held.size() < kRunLogHeldLines)
      g_log.held.push_back(HeldLine{mark, std::time(nullptr), std::string(line)});
    return;
  }
  Append(mark, std::time(nullptr), line);
}

void RunLogEndWith(std::function<std::string()> last_line) {
  g_log.last_line = std::move(last_line);
}

void RunLogEnd() {
  if (!g_log.last_line)
    return;
  std::function<std::string()> last_line;
  last_line.swap(g_log.last_line);
  RunLogWrite('=', last_line());
}

RunLog& RunLogOfRun() {
  return g_log;
}
