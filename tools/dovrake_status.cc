// dovrake-status: what Dovrake has made and what it has left, for the sysop
// and for scripts. It reads only: nothing is created, changed or erased.
//
//   dovrake-status [--json] [--from N] [ConfigFile]
//
// The configuration file is found as dovrake finds it (the name given, else
// DOVRAKE.CFG, else WK.CFG, in the current directory and then along PATH) and
// its NETMAIL and OUTBOUND directories are seen through the same drives
// (DOVRAKE_DRIVE_C ...). It lists every stored message N.MSG of the NetMail
// directory (from number N on, with --from) with its destination (with the
// zone and point of its INTL and TOPT kludges where it has them), flavour,
// attributes, whether it is sent, its subject and, for a file attach, whether
// the attached file exists; then every flow file *.?LO still in the outbound
// with its lines. --json gives the same as one JSON object.
//
// Exit status: 0; 64 a bad option; 66 no configuration file; 78 NETMAIL or
// OUTBOUND missing from it; 72 one of the directories does not exist.
//
// A host tool beside the program: it reads the message files directly on
// the host, so that it needs no write permission.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "commands/flow_line.h"
#include "config/config.h"
#include "msg/msg_header.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_path.h"
#include "platform/files/text_file.h"
#include "platform/run/current_dir.h"
#include "platform/run/run_control.h"
#include "platform/run/settings.h"
#include "text/text_utils.h"

namespace {

struct Options {
  bool json = false;
  long from = 0;
  std::string config;
};

struct Message {
  long number = 0;
  std::string to;
  std::string flavour;
  unsigned attribute = 0;
  std::vector<std::string> attributes;
  bool sent = false;
  std::string subject;
  std::string flags;     // the FLAGS kludge, "" for none
  int file_exists = -1;  // -1: no file attach
  bool complete = true;  // false: shorter than a header
};

struct FlowLine {
  std::string line;
  int file_exists = -1;  // -1: no file named
};

struct FlowFile {
  std::string name;
  std::string to;
  std::string flavour;
  std::vector<FlowLine> lines;
};

struct Place {
  std::string dos;
  std::string host;
};

constexpr struct {
  unsigned bit;
  const char* name;
} kAttrNames[] = {
    {0x0001, "Private"},
    {0x0002, "Crash"},
    {0x0004, "Received"},
    {0x0008, "Sent"},
    {0x0010, "FileAttached"},
    {0x0020, "InTransit"},
    {0x0040, "Orphan"},
    {0x0080, "KillSent"},
    {0x0100, "Local"},
    {0x0200, "Hold"},
    {0x0400, "Bit10"},
    {0x0800, "FileRequest"},
    {0x1000, "ReturnReceiptRequest"},
    {0x2000, "IsReturnReceipt"},
    {0x4000, "AuditRequest"},
    {0x8000, "FileUpdateRequest"},
};

[[noreturn]] void Fail(int status, const std::string& line) {
  std::fprintf(stderr, "dovrake-status: %s\n", line.c_str());
  std::exit(status);
}

std::string Json(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      // Single-byte DOS text: every byte beyond ASCII as its own code point.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Exists(int e) {
  return e < 0 ? "null" : (e != 0 ? "true" : "false");
}

// The number of a name of the form digits ".MSG", or -1.
long MsgNumber(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 5 || name.substr(dot) != ".MSG")
    return -1;
  long n = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9')
      return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::string Field(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != '\0')
    ++n;
  return std::string(field, n);
}

// The value of the kludge line "\x01NAME value" among the kludge lines at
// the start of the body (each ended by CR, LF or both), or "".
std::string KludgeValue(const std::string& body, std::string_view name) {
  std::size_t at = 0;
  while (at < body.size() && body[at] == '\x01') {
    std::size_t end = body.find_first_of("\r\n", at);
    if (end == std::string::npos)
      end = body.size();
    const std::string_view line(body.data() + at + 1, end - at - 1);
    if (line.substr(0, name.size()) == name)
      return std::string(line.substr(name.size()));
    at = end;
    while (at < body.size() && (body[at] == '\r' || body[at] == '\n'))
      ++at;
  }
  return std::string();
}

// net/node from the header, with the zone of an INTL line and the point of
// a TOPT line where the message has them: 2:104/56.3.
std::string Destination(const MsgHeader& h, const std::string& body) {
  std::string to = std::to_string(h.DestNet) + "/" + std::to_string(h.DestNode);
  const std::string intl = KludgeValue(body, "INTL ");
  const std::size_t colon = intl.find(':');
  if (colon != std::string::npos && colon < intl.find(' '))
    to = intl.substr(0, colon) + ":" + to;
  const std::string topt = KludgeValue(body, "TOPT ");
  if (!topt.empty() && topt != "0")
    to += "." + topt;
  return to;
}

const char* FlavourOfLetter(char c) {
  switch (c) {
    case 'C':
      return "CRASH";
    case 'H':
      return "HOLD";
    case 'D':
      return "DIRECT";
    case 'I':
      return "IMMEDIATE";
    default:
      return "NORMAL";
  }
}

// A stored message keeps only the crash and hold bits; IMM in the FLAGS
// kludge marks an immediate one.
std::string FlavourOfMessage(unsigned attribute, const std::string& flags) {
  if (attribute & kMsgCrash)
    return "CRASH";
  if (attribute & kMsgHoldForPickup)
    return "HOLD";
  if (flags.find("IMM") != std::string::npos)
    return "IMMEDIATE";
  return "NORMAL";
}

bool ExistsDos(const std::string& dos) {
  return !dos.empty() && FileExists(Text(dos));
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--json") {
      o.json = true;
    } else if (a == "--from" && i + 1 < argc) {
      o.from = std::strtol(argv[++i], nullptr, 10);
    } else if (a == "--help" || a == "-h") {
      std::printf("usage: dovrake-status [--json] [--from N] [ConfigFile]\n");
      std::exit(0);
    } else if (!a.empty() && a[0] != '-' && o.config.empty()) {
      o.config = std::string(a);
    } else {
      Fail(64, "usage: dovrake-status [--json] [--from N] [ConfigFile]");
    }
  }
  return o;
}

Text FindConfig(const Options& o) {
  const Text path_list = GetEnvVar(Text("PATH"));
  std::vector<Text> names;
  if (!o.config.empty())
    names.emplace_back(o.config);
  else
    names = {Text("DOVRAKE.CFG"), Text("WK.CFG")};
  for (const Text& name : names) {
    const DirText stored = name;  // cut to 40, as dovrake cuts it
    if (FileExists(stored))
      return stored;
    const DirText found = PathSearch(stored, path_list);
    if (!found.empty())
      return found;
  }
  Fail(66, "no configuration file found");
}

Config ReadConfigOnly(const Text& path) {
  Config cfg;
  MissingKeywords missing;
  TextFile f;
  if (TextOpenRead(path, &f) != kDosOk)
    Fail(66, "cannot read " + std::string(path.view()));
  bool eof = false;
  while (TextEof(&f, &eof) == kDosOk && !eof) {
    Text line;
    if (TextReadLine(&f, &line) != kDosOk)
      break;
    ApplyConfigLine(line, &cfg, &missing);
  }
  TextClose(&f);
  if (missing.NetMail || missing.Outbound)
    Fail(78, std::string(path.view()) + " names no NETMAIL or no OUTBOUND directory");
  return cfg;
}

Place Locate(const DirText& dir, const char* what) {
  HostPath hp;
  if (!FileExists(dir) || ResolveDosPath(dir, Resolve::kDirectory, &hp) != kDosOk)
    Fail(72,
         std::string(what) + " directory " + std::string(dir.view()) + " does not exist");
  return Place{std::string(dir.view()), hp.Full()};
}

std::vector<Message> ReadMessages(const Place& netmail, long from) {
  std::vector<Message> out;
  DirSearch search;
  DirSearchStart(Text(netmail.dos + "\\*.MSG"), 0, &search);
  DirEntry e;
  while (DirSearchNext(&search, &e)) {
    Message m;
    m.number = MsgNumber(e.Name.view());
    if (m.number < 0 || m.number < from)
      continue;
    HostPath hp;
    if (ResolveDosPath(Text(netmail.dos + "\\" + std::string(e.Name.view())),
                       Resolve::kExisting, &hp) != kDosOk)
      continue;
    std::ifstream in(hp.Full(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)),
                            std::istreambuf_iterator<char>());
    if (bytes.size() < kMsgHeaderSize) {
      m.complete = false;
      out.push_back(m);
      continue;
    }
    MsgHeader h;
    MsgHeaderFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), &h);
    const std::string body = bytes.substr(kMsgHeaderSize);
    m.to = Destination(h, body);
    m.attribute = h.Attribute;
    for (const auto& a : kAttrNames) {
      if (h.Attribute & a.bit)
        m.attributes.emplace_back(a.name);
    }
    m.sent = (h.Attribute & kMsgSent) != 0;
    m.subject = Field(h.Subject, sizeof h.Subject);
    m.flags = KludgeValue(body, "FLAGS ");
    m.flavour = FlavourOfMessage(h.Attribute, m.flags);
    if (h.Attribute & kMsgFileAttached)
      m.file_exists = ExistsDos(m.subject) ? 1 : 0;
    out.push_back(m);
  }
  std::sort(out.begin(), out.end(),
            [](const Message& a, const Message& b) { return a.number < b.number; });
  return out;
}

std::vector<FlowFile> ReadFlowFiles(const Place& outbound) {
  std::vector<FlowFile> out;
  DirSearch search;
  DirSearchStart(Text(outbound.dos + "\\*.?LO"), 0, &search);
  DirEntry e;
  while (DirSearchNext(&search, &e)) {
    FlowFile ff;
    ff.name = std::string(e.Name.view());
    const std::size_t dot = ff.name.find('.');
    if (dot == 8) {
      const long net = std::strtol(ff.name.substr(0, 4).c_str(), nullptr, 16);
      const long node = std::strtol(ff.name.substr(4, 4).c_str(), nullptr, 16);
      ff.to = std::to_string(static_cast<int16_t>(net)) + "/" +
              std::to_string(static_cast<int16_t>(node));
    }
    ff.flavour = FlavourOfLetter(dot + 1 < ff.name.size() ? ff.name[dot + 1] : 'F');
    TextFile f;
    if (TextOpenRead(Text(outbound.dos + "\\" + ff.name), &f) == kDosOk) {
      // Lines as the conversion reads them: up to and with each LF.
      bool eof = false;
      while (TextEof(&f, &eof) == kDosOk && !eof) {
        Text line;
        TextRun run;
        if (TextReadThrough(&f, '\n', &line, &run) != kDosOk)
          break;
        if (run.at_end && run.last == 0x1A && run.last_kept)
          --line.len;
        Text flags;
        Text subject;
        SplitFlowLine(line, &flags, &subject);
        FlowLine fl;
        std::string text(line.view());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
          text.pop_back();
        fl.line = text;
        if (!subject.empty())
          fl.file_exists = ExistsDos(std::string(subject.view())) ? 1 : 0;
        ff.lines.push_back(fl);
      }
      TextClose(&f);
    }
    out.push_back(ff);
  }
  return out;
}

void PrintJson(const Place& nm, const std::vector<Message>& msgs, const Place& ob,
               const std::vector<FlowFile>& flows) {
  std::printf("{\"netmail\":{\"dos\":%s,\"host\":%s,\"messages\":[", Json(nm.dos).c_str(),
              Json(nm.host).c_str());
  for (std::size_t i = 0; i < msgs.size(); ++i) {
    const Message& m = msgs[i];
    std::printf("%s{\"number\":%ld,\"complete\":%s", i ? "," : "", m.number,
                m.complete ? "true" : "false");
    if (m.complete) {
      std::printf(",\"to\":%s,\"flavour\":%s,\"attribute\":%u,\"attributes\":[",
                  Json(m.to).c_str(), Json(m.flavour).c_str(), m.attribute);
      for (std::size_t a = 0; a < m.attributes.size(); ++a)
        std::printf("%s%s", a ? "," : "", Json(m.attributes[a]).c_str());
      std::printf("],\"sent\":%s,\"flags\":%s,\"subject\":%s,\"file_exists\":%s",
                  m.sent ? "true" : "false", Json(m.flags).c_str(),
                  Json(m.subject).c_str(), Exists(m.file_exists).c_str());
    }
    std::printf("}");
  }
  std::printf("]},\"outbound\":{\"dos\":%s,\"host\":%s,\"flow_files\":[",
              Json(ob.dos).c_str(), Json(ob.host).c_str());
  for (std::size_t i = 0; i < flows.size(); ++i) {
    const FlowFile& f = flows[i];
    std::printf("%s{\"name\":%s,\"to\":%s,\"flavour\":%s,\"lines\":[", i ? "," : "",
                Json(f.name).c_str(), Json(f.to).c_str(), Json(f.flavour).c_str());
    for (std::size_t l = 0; l < f.lines.size(); ++l) {
      std::printf("%s{\"line\":%s,\"file_exists\":%s}", l ? "," : "",
                  Json(f.lines[l].line).c_str(), Exists(f.lines[l].file_exists).c_str());
    }
    std::printf("]}");
  }
  std::printf("]}}\n");
}

void PrintText(const Place& nm, const std::vector<Message>& msgs, const Place& ob,
               const std::vector<FlowFile>& flows) {
  std::printf("NetMail %s (%s): %zu message(s)\n", nm.dos.c_str(), nm.host.c_str(),
              msgs.size());
  if (!msgs.empty()) {
    std::printf("  %-9s %-11s %-9s %-6s %-6s %-7s %-5s %s\n", "MESSAGE", "TO", "FLAVOUR",
                "SENT", "FILE", "ATTR", "FLAGS", "SUBJECT");
  }
  for (const Message& m : msgs) {
    const std::string name = std::to_string(m.number) + ".MSG";
    if (!m.complete) {
      std::printf("  %-9s (shorter than a message header)\n", name.c_str());
      continue;
    }
    char attr[8];
    std::snprintf(attr, sizeof attr, "0x%04X", m.attribute);
    const char* file = m.file_exists < 0 ? "-" : (m.file_exists ? "there" : "GONE");
    std::printf("  %-9s %-11s %-9s %-6s %-6s %-7s %-5s %s\n", name.c_str(), m.to.c_str(),
                m.flavour.c_str(), m.sent ? "sent" : "no", file, attr,
                m.flags.empty() ? "-" : m.flags.c_str(), m.subject.c_str());
  }
  std::printf("Outbound %s (%s): %zu flow file(s)\n", ob.dos.c_str(), ob.host.c_str(),
              flows.size());
  for (const FlowFile& f : flows) {
    std::printf("  %s  %s  %s\n", f.name.c_str(), f.to.empty() ? "?" : f.to.c_str(),
                f.flavour.c_str());
    for (const FlowLine& l : f.lines) {
      const char* there =
          l.file_exists < 0 ? "" : (l.file_exists ? "  (there)" : "  (GONE)");
      std::printf("    %s%s\n", l.line.c_str(), there);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  // The configuration file is found by name as dovrake finds its own.
  InitPlatform(ReadSettings());
  const Config cfg = ReadConfigOnly(FindConfig(o));
  const Place netmail = Locate(cfg.NetMailDir, "NetMail");
  const Place outbound = Locate(cfg.OutboundDir, "OutBound");
  const std::vector<Message> msgs = ReadMessages(netmail, o.from);
  const std::vector<FlowFile> flows = ReadFlowFiles(outbound);
  if (o.json)
    PrintJson(netmail, msgs, outbound, flows);
  else
    PrintText(netmail, msgs, outbound, flows);
  std::fflush(stdout);
  return 0;
}
