// Standard-error lines, and the host paths they name.
#include "platform/run/diagnostic.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_path.h"
#include "platform/run/run_log.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Why host is not there, as the host says it.
std::string Reason(const std::string& host) {
  struct stat st;
  if (host.empty())
    return "the path lies on no drive";
  if (stat(host.c_str(), &st) != 0)
    return std::strerror(errno);
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return "a symbolic link";
  return "there, but no entry a DOS search shows";
}

}  // namespace

void WriteDiagnostic(std::string_view line) {
  std::string out = "dovrake: ";
  out += line;
  out += '\n';
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = write(STDERR_FILENO, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  RunLogWrite('!', line);
}

std::string HostPathForReport(const Text& dos_path) {
  HostPath hp;
  if (ResolveDosPath(dos_path, Resolve::kExisting, &hp) == kDosOk) {
    if (hp.device == Device::kCon)
      return "/dev/stdin";
    if (hp.device == Device::kNul)
      return "/dev/null";
    return hp.Full();
  }
  // Back to the deepest directory that exists; the rest as written.
  std::string_view p = dos_path.view().substr(0, 79);
  std::string drive;
  if (p.size() >= 2 && p[1] == ':') {
    drive = std::string(p.substr(0, 2));
    p.remove_prefix(2);
  }
  const bool rooted = !p.empty() && IsSeparator(p[0]);
  std::vector<std::string> comps;
  std::size_t i = 0;
  while (i < p.size()) {
    std::size_t j = i;
    while (j < p.size() && !IsSeparator(p[j]))
      ++j;
    if (j > i)
      comps.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }
  for (std::size_t k = comps.size(); k-- > 0;) {
    std::string dir = drive + (rooted ? "\\" : "");
    for (std::size_t c = 0; c < k; ++c)
      dir += (c > 0 ? "\\" : "") + comps[c];
    if (dir.empty() || dir == drive)
      dir += '.';
    if (ResolveDosPath(Text(dir), Resolve::kDirectory, &hp) != kDosOk)
      continue;
    std::string host = hp.Full();
    for (std::size_t c = k; c < comps.size(); ++c)
      host = JoinHost(host, comps[c]);
    return host;
  }
  return std::string();
}

void ReportLookedFor(std::string_view what, const Text& dos_path) {
  std::string host = HostPathForReport(dos_path);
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
    std::string dir(list.substr(i, j - i));
    i = j + 1;
    if (dir.empty())
      continue;
    if (dir.back() != ':' && dir.back() != '\\')
      dir += '\\';
    std::string host = HostPathForReport(Text(dir + std::string(name.view())));
    if (!host.empty())
      line += ", " + host;
  }
  line += ": not found";
  WriteDiagnostic(line);
}
