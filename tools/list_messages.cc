// list_messages: shows the stored messages of a NetMail directory, one line
// each, so that a sysop (and the demo) can see what a run created.
//
//   list_messages DIR [FIRST]
//
// Lists every N.MSG of the host directory DIR whose number is FIRST or more
// (all of them when FIRST is left out), in the order of their numbers: the
// number, the destination net/node, the flavour that the attribute word
// carries, the attribute in hex, the FLAGS kludge and the subject. A stored
// message keeps only the crash and hold bits, so direct and immediate
// attaches list as NORMAL: only the flow file told them apart.
//
// This is a host tool beside the program, not part of it: it reads the host
// directory directly.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "msg/msg_header.h"

namespace {

// The number of a name of the form digits ".MSG" (any case), or -1.
long MsgNumber(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 5)
    return -1;
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (ext != "MSG")
    return -1;
  long n = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9')
      return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// A text field up to its first NUL.
std::string FieldText(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != '\0')
    ++n;
  return std::string(field, n);
}

const char* FlavourOf(unsigned attribute) {
  if (attribute & kMsgCrash)
    return "CRASH";
  if (attribute & kMsgHoldForPickup)
    return "HOLD";
  return "NORMAL";
}

// The text after "\x01FLAGS " at the start of the body, up to a line end.
std::string FlagsOf(const std::string& body) {
  static const std::string kKludge =
      "\x01"
      "FLAGS ";
  if (body.compare(0, kKludge.size(), kKludge) != 0)
    return "-";
  std::string flags = body.substr(kKludge.size());
  const std::size_t end = flags.find_first_of("\r\n");
  if (end != std::string::npos)
    flags.resize(end);
  return flags.empty() ? "-" : flags;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: list_messages DIR [FIRST]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const long first = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;

  std::vector<std::pair<long, std::filesystem::path>> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const long n = MsgNumber(entry.path().filename().string());
    if (n >= first && n >= 0 && entry.is_regular_file())
      found.emplace_back(n, entry.path());
  }
  if (ec) {
    std::fprintf(stderr, "list_messages: cannot read %s\n", argv[1]);
    return 1;
  }
  std::sort(found.begin(), found.end());

  if (found.empty()) {
    std::printf("  (no messages)\n");
    return 0;
  }
  std::printf("  %-9s %-11s %-7s %-6s %-5s %s\n", "MESSAGE", "TO", "FLAVOUR", "ATTR",
              "FLAGS", "SUBJECT");
  for (const auto& [number, path] : found) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)),
                            std::istreambuf_iterator<char>());
    const std::string name = std::to_string(number) + ".MSG";
    if (bytes.size() < kMsgHeaderSize) {
      std::printf("  %-9s (only %zu bytes: no complete header)\n", name.c_str(),
                  bytes.size());
      continue;
    }
    MsgHeader h;
    MsgHeaderFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), &h);
    const std::string to = std::to_string(h.DestNet) + "/" + std::to_string(h.DestNode);
    char attr[8];
    std::snprintf(attr, sizeof attr, "0x%04X", static_cast<unsigned>(h.Attribute));
    std::printf("  %-9s %-11s %-7s %-6s %-5s %s\n", name.c_str(), to.c_str(),
                FlavourOf(h.Attribute), attr,
                FlagsOf(bytes.substr(kMsgHeaderSize)).c_str(),
                FieldText(h.Subject, sizeof h.Subject).c_str());
  }
  return 0;
}
