// Standard output, one whole line with CR LF per write, so nothing waits in
// a buffer when the program prompts or is cut short.
#include "platform/run/console.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/dos_error.h"
#include "platform/dos/write_all.h"
#include "platform/run/run_control.h"
#include "platform/run/run_log.h"

namespace {

void WriteConsole(std::string_view line) {
  static const char kEnd[2] = {'\r', '\n'};
  struct iovec iov[2];
  iov[0].iov_base = const_cast<char*>(line.data());
  iov[0].iov_len = line.size();
  iov[1].iov_base = const_cast<char*>(kEnd);
  iov[1].iov_len = 2;
  int first = line.empty() ? 1 : 0;
  while (first < 2) {
    ssize_t n = writev(STDOUT_FILENO, iov + first, 2 - first);
    if (n < 0 && errno == EINTR)
      continue;
    // The report of a failed write could not be printed either.
    if (n <= 0)
      EndRun(kDiskWriteError);
    std::size_t done = static_cast<std::size_t>(n);
    while (first < 2 && done >= iov[first].iov_len) {
      done -= iov[first].iov_len;
      ++first;
    }
    if (first < 2) {
      iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + done;
      iov[first].iov_len -= done;
    }
  }
}

}  // namespace

void WriteLine(std::string_view line) {
  RunLogWrite('+', line);
  WriteConsole(line);
}

void WriteProgressLine(std::string_view line) {
  WriteConsole(line);
}

void WriteLines(std::string_view lines, std::string_view logged) {
  for (std::size_t at = 0; at < logged.size();) {
    std::size_t end = logged.find("\r\n", at);
    if (end == std::string_view::npos)
      end = logged.size();
    RunLogWrite('+', logged.substr(at, end - at));
    at = end + 2;
  }
  if (!lines.empty() && WriteAll(STDOUT_FILENO, lines.data(), lines.size()) != 0)
    EndRun(kDiskWriteError);
}

void WriteUnixLine(std::string_view line) {
  std::string out(line);
  out += '\n';
  if (WriteAll(STDOUT_FILENO, out.data(), out.size()) != 0)
    EndRun(kDiskWriteError);
}
