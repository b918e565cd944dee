// The console texts the tests expect; see console_text.h.
#include "support/console_text.h"

// Builds the expected console texts by concatenation, with Crlf supplying the line ends of the
// banner and the duplicate lines. MaskElapsed and AfterBanner work from the other side, on
// captured output, to make it comparable with those texts.
const std::string kTearLine = "\n\r--- via Dovrake v1.50\r";

std::string Crlf(std::initializer_list<std::string_view> lines) {
  std::string s;
  for (std::string_view l : lines) {
    s += l;
    s += "\r\n";
  }
  return s;
}

std::string BannerText() {
  return Crlf({"DOVRAKE v1.50. Converts Opus/Binkley style attaches to *.MSG attaches.",
               "Copyright (C) 2026 the Dovrake developers. Free software under the MIT "
               "licence.",
               "DOVRAKE ? - for on screen help.", ""});
}

std::string ReadingText(std::string_view upper_path) {
  return "Reading " + std::string(upper_path) + "...\r\n\r\n";
}

std::string FinishText(int seconds) {
  return "\r\nElapsed Time... " + std::to_string(seconds) + " Second(s)\r\n\r\n";
}

std::string MaskElapsed(std::string out) {
  static const std::string kMark = "Elapsed Time... ";
  std::size_t at = 0;
  // The search goes on behind each mark, so one call masks several runs' output: "Elapsed Time...
  // 1234 Second(s)" becomes "Elapsed Time... 0 Second(s)".
  while ((at = out.find(kMark, at)) != std::string::npos) {
    at += kMark.size();
    std::size_t end = at;
    while (end < out.size() && out[end] >= '0' && out[end] <= '9')
      ++end;
    // A mark without digits stays as it is; replacing an empty range would insert a 0.
    if (end > at)
      out.replace(at, end - at, "0");
  }
  return out;
}

std::string AfterBanner(const std::string& out) {
  std::string banner = BannerText();
  // rfind from position 0 can match only at the start, which makes it a prefix test.
  return out.rfind(banner, 0) == 0 ? out.substr(banner.size()) : out;
}

std::string CreatingLine(std::string_view word, int number, std::string_view net_node) {
  return "Creating " + std::string(word) + " MSG attach file " + std::to_string(number) +
         ".MSG for (" + std::string(net_node) + ")";
}

std::string DuplicateLines(std::string_view net_node, std::string_view subject) {
  return Crlf({"", "NetMail message already exists for (" + std::string(net_node) + ")",
               "with " + std::string(subject) + " in the subject line.", ""});
}
