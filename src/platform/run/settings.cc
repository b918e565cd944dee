// Reading the environment: the run's settings once, and a variable as DOS
// shows it.
#include "platform/run/settings.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run/exit_status.h"

namespace {

// The host PATH with each directory in its DOS form; directories on no
// drive cannot be named by a DOS path and are left out.
std::string DosPathList(const char* host_list) {
  std::string out;
  std::string list = host_list;
  std::size_t i = 0;
  while (i <= list.size()) {
    std::size_t j = list.find(':', i);
    if (j == std::string::npos)
      j = list.size();
    std::string dir = list.substr(i, j - i);
    i = j + 1;
    if (dir.empty() || dir[0] != '/')
      continue;
    // Lexically tidied: no doubled or trailing slashes, no "." or "..".
    std::string tidy;
    std::size_t k = 0;
    std::vector<std::string> parts;
    while (k < dir.size()) {
      std::size_t m = dir.find('/', k);
      if (m == std::string::npos)
        m = dir.size();
      std::string part = dir.substr(k, m - k);
      if (part == "..") {
        if (!parts.empty())
          parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      k = m + 1;
    }
    for (const std::string& p : parts)
      tidy += "/" + p;
    if (tidy.empty())
      tidy.push_back('/');  // not = "/": g++ 12 -O2 warns falsely (-Wrestrict)
    std::string dos;
    if (!HostToDos(tidy, &dos))
      continue;
    if (!out.empty())
      out += ';';
    out += dos;
  }
  return out;
}

bool IsLowerSetting(std::string_view value) {
  if (value.size() != 5)
    return false;
  static constexpr std::string_view kLower = "lower";
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kLower[i])
      return false;
  }
  return true;
}

}  // namespace

Settings ReadSettings() {
  Settings s;
  char var[] = "DOVRAKE_DRIVE_?";
  for (int i = 0; i < 26; ++i) {
    var[sizeof var - 2] = static_cast<char>('A' + i);
    const char* value = std::getenv(var);
    if (value != nullptr)
      s.dos.drive_roots[i] = value;
  }
  const char* name_case = std::getenv("DOVRAKE_NAME_CASE");
  s.dos.lower_case_names = name_case != nullptr && IsLowerSetting(name_case);
  const char* exit_status = std::getenv("DOVRAKE_EXIT_STATUS");
  s.strict_exit_status = exit_status != nullptr && IsStrictSetting(exit_status);
  return s;
}

Text GetEnvVar(const Text& name) {
  std::string n(name.view());
  const char* value = std::getenv(n.c_str());
  if (value == nullptr)
    return Text();
  if (n == "PATH")
    return Text(DosPathList(value));
  return Text(std::string_view(value));
}
