// Standard-error lines, and the host paths they name.
#include "platform/run/diagnostic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_path.h"
#include "platform/dos/write_all.h"
#include "platform/run/run_log.h"

namespace {

// Why host is not there, as the host says it.
std::string Reason(const std::string& host) {
  struct stat st;
  if (host.empty())
    return "the path lies on no drive";
  // stat follows links, so a link whose target is gone ends here with the errno text; only a link
  // that leads somewhere gets as far as the lstat below.
  if (stat(host.c_str(), &st) != 0)
    return std::strerror(errno);
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return "a symbolic link";
  return "there, but no entry a DOS search shows";
}

}  // namespace

// The prefix is for standard error alone: the run log gets the bare line, marked '!'.
void WriteDiagnostic(std::string_view line) {
  std::string out = "dovrake: ";
  out += line;
  out += '\n';
  // Standard error that cannot be written cannot say so either.
  WriteAll(STDERR_FILENO, out.data(), out.size());
  RunLogWrite('!', line);
}

void ReportLookedFor(std::string_view what, const Text& dos_path) {
  // At counts from 1, so this tests the first character. "/srv/x" is looked for as it stands,
  // while "C:\X" is first turned into a host path.
  const bool host_path = !dos_path.empty() && dos_path.At(1) == '/';
  std::string host =
      host_path ? std::string(dos_path.view()) : HostPathForReport(dos_path);
  std::string line(what);
  line += ' ';
  line += dos_path.view();
  line += ": looked for ";
  line += host.empty() ? std::string("no host path") : host;
  line += ": ";
  line += Reason(host);
  WriteDiagnostic(line);
}

void ReportLookedForAlongPath(std::string_view what, const Text& name,
                              const Text& path_list) {
  std::string line(what);
  line += ' ';
  line += name.view();
  line += ": looked for ";
  std::string first = HostPathForReport(name);
  line += first.empty() ? std::string("no host path") : first;
  std::string_view list = path_list.view();
  std::size_t i = 0;
  while (i < list.size()) {
    std::size_t j = list.find(';', i);
    if (j == std::string_view::npos)
      j = list.size();
    // With the list "C:\A;;D:" and the name X.EXE, the rounds give C:\A\X.EXE, nothing for the
    // empty part, and D:X.EXE, which gets no backslash after its colon.
    std::string dir(list.substr(i, j - i));
    i = j + 1;
    if (dir.empty())
      continue;
    if (dir.back() != ':' && dir.back() != '\\')
      dir += '\\';
    std::string host = HostPathForReport(Text(dir + std::string(name.view())));
    // A directory that gives no host path is left out here, whereas the bare name above is then
    // shown as "no host path".
    if (!host.empty())
      line += ", " + host;
  }
  line += ": not found";
  WriteDiagnostic(line);
}
