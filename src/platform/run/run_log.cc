// The run log file: held lines, then appends of one whole line per write, so
// runs that log at the same time (a conversion and a CLEANUP) never mix
// their lines.
#include "platform/run/run_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_path.h"

namespace {

RunLog g_log;

// Standard error directly: the warning is about the log, so it cannot go
// into it.
void WarnOnce(const std::string& host, int err) {
  std::string line = "dovrake: log file " + host + ": " + std::strerror(err) +
                     "; the run goes on without its log\n";
  ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
}

void Give(int err) {
  if (g_log.fd >= 0)
    close(g_log.fd);
  g_log.fd = -1;
  g_log.state = LogState::kOff;
  g_log.held.clear();
  WarnOnce(g_log.host, err);
}

void Append(char mark, std::time_t when, std::string_view line) {
  std::string entry = RunLogEntry(mark, when, static_cast<unsigned long>(getpid()), line);
  entry += '\n';
  std::size_t done = 0;
  while (done < entry.size()) {
    ssize_t n = write(g_log.fd, entry.data() + done, entry.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      Give(n < 0 ? errno : ENOSPC);
      return;
    }
    done += static_cast<std::size_t>(n);
  }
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
  entry += line;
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
  g_log.fd = open(g_log.host.c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0640);
  if (g_log.fd < 0) {
    Give(errno);
    return kDosOk;
  }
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

RunLog& RunLogOfRun() {
  return g_log;
}
