// A CLEANUP run on a test drive and the console of one that completes.
#include "support/cleanup_run.h"

#include <filesystem>

RunResult RunCleanup(const TempDrive& d) {
  return RunDovrake(d, {"CLEANUP"});
}

std::string CleanupOutput(const std::vector<std::string>& truncated) {
  std::string s = BannerText() + ReadingText("DOVRAKE.CFG") +
                  Crlf({"", "Searching C:\\OUT for sent mail packets...", ""});
  for (const std::string& path : truncated)
    s += "Truncating " + path + "\r\n";
  return s + FinishText();
}

std::string HostSize(const TempDrive& d, const std::string& rel) {
  return std::to_string(std::filesystem::file_size(d.Host(rel)));
}
