// The pictures of a drive and the check of a run against its promises
// (drive_state.h).
#include "support/drive_state.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "address/node_address.h"
#include "commands/flow_line.h"
#include "msg/msg_header.h"
#include "msg/msg_place.h"
#include "platform/files/text_file.h"
#include "support/e2e.h"
#include "text/text_utils.h"

namespace {

std::string SlurpFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

namespace {

void SnapshotDir(const std::string& root, const std::string& rel, DriveSnapshot* out) {
  const std::string dir = rel.empty() ? root : root + "/" + rel;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr)
    return;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  }
  closedir(d);
  for (const std::string& n : names) {
    const std::string r = rel.empty() ? n : rel + "/" + n;
    const std::string host = root + "/" + r;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
      continue;
    DriveEntry e;
    e.mode = st.st_mode & 07777;
    if (S_ISREG(st.st_mode)) {
      e.kind = 'f';
      e.bytes = SlurpFile(host);
    } else if (S_ISDIR(st.st_mode)) {
      e.kind = 'd';
    } else if (S_ISLNK(st.st_mode)) {
      e.kind = 'l';
      char buf[4096];
      ssize_t k = readlink(host.c_str(), buf, sizeof buf);
      e.link.assign(buf, k > 0 ? static_cast<std::size_t>(k) : 0);
      struct stat target;
      if (stat(host.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
        e.link_to_file = true;
        e.bytes = SlurpFile(host);
      }
    } else if (S_ISFIFO(st.st_mode)) {
      e.kind = 'p';
    } else {
      e.kind = 'o';
    }
    (*out)[r] = e;
    if (e.kind == 'd')
      SnapshotDir(root, r, out);
  }
}

}  // namespace

DriveSnapshot TakeSnapshot(const std::string& root) {
  DriveSnapshot s;
  SnapshotDir(root, "", &s);
  return s;
}

std::string BaseName(const std::string& rel) {
  std::size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

std::string DirName(const std::string& rel) {
  std::size_t slash = rel.rfind('/');
  return slash == std::string::npos ? "" : rel.substr(0, slash);
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// NNNNMMMM.xLO in the 8.3 form, as the conversion's search finds it.
bool IsFlowFileName(const std::string& name) {
  std::string u = Upper(name);
  std::size_t dot = u.find('.');
  return dot != std::string::npos && dot >= 1 && dot <= 8 && u.size() == dot + 4 &&
         u.find('.', dot + 1) == std::string::npos && u.compare(dot + 2, 2, "LO") == 0;
}

namespace {

// A name the writer gives: decimal digits and ".MSG", in either case.
bool IsWrittenMsgName(const std::string& name) {
  std::string u = Upper(name);
  if (u.size() < 5 || u.compare(u.size() - 4, 4, ".MSG") != 0)
    return false;
  for (std::size_t i = 0; i + 4 < u.size(); ++i) {
    if (u[i] < '0' || u[i] > '9')
      return false;
  }
  return true;
}

}  // namespace

bool IsMsgName(const std::string& name) {
  std::string u = Upper(name);
  return u.size() > 4 && u.compare(u.size() - 4, 4, ".MSG") == 0 && u[0] != '.';
}

namespace {

bool IsBundleName(const std::string& name) {
  static const char* kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::string u = Upper(name);
  std::size_t dot = u.find('.');
  if (dot == std::string::npos || u.size() != dot + 4 || dot == 0 || dot > 8)
    return false;
  if (u[dot + 3] < '0' || u[dot + 3] > '9')
    return false;
  for (const char* d : kDays) {
    if (u.compare(dot + 1, 2, d) == 0)
      return true;
  }
  return false;
}

}  // namespace

// The key of the duplicate check: the subject up to its first NUL, DestNode,
// DestNet low byte first, and the zone and point of the kludges, zone 0
// standing for the own zone of a message without INTL.
std::string MsgKey(const std::string& bytes) {
  std::string subject = bytes.substr(72, 72);
  subject = subject.substr(0, subject.find('\0'));
  const MsgPlace place = StoredMsgPlace(
      reinterpret_cast<const unsigned char*>(bytes.data()) + kMsgHeaderSize,
      bytes.size() - kMsgHeaderSize, 0);
  return subject + '\0' + bytes.substr(166, 2) + bytes.substr(174, 2) +
         std::to_string(place.zone) + "." + std::to_string(place.point);
}

// The key of a message for dest, whose Zone is 0 for the own zone.
std::string KeyOf(const Text& subject, const NodeAddress& dest) {
  MsgHeader h;
  ClearMsgHeader(&h);
  StoreHeaderText(h.Subject, sizeof h.Subject, subject);
  h.DestNet = dest.Net;
  h.DestNode = dest.Node;
  unsigned char b[kMsgHeaderSize];
  MsgHeaderToBytes(h, b);
  std::string bytes(reinterpret_cast<char*>(b), sizeof b);
  if (dest.Zone != 0)
    bytes += "\x01INTL " + std::to_string(dest.Zone) + ":1/1 2:1/1\r";
  if (dest.Point != 0)
    bytes += "\x01TOPT " + std::to_string(dest.Point) + "\r";
  return MsgKey(bytes);
}

// The lines of a flow file: Ctrl-Z characters where a line would begin are
// skipped; each line runs up to and with its LF or to the physical end; 255
// characters are kept; a Ctrl-Z that is the very last byte is dropped.
std::vector<FlowFileLine> FlowLines(const std::string& bytes) {
  std::vector<FlowFileLine> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == 0x1A) {
      ++at;
      continue;
    }
    std::size_t end = bytes.find('\n', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    FlowFileLine l;
    l.raw = bytes.substr(at, end - at);
    std::string kept = l.raw.substr(0, Text::kCapacity);
    if (end == bytes.size() && kept.size() == l.raw.size() && !kept.empty() &&
        kept.back() == 0x1A)
      kept.pop_back();
    Text flags;
    // A line already sent, or a comment: nothing to send, nothing kept.
    if (SplitFlowLine(Text(kept), &flags, &l.subject)) {
      std::size_t ending = 0;
      if (l.raw.back() == '\n')
        ending = l.raw.size() >= 2 && l.raw[l.raw.size() - 2] == '\r' ? 2 : 1;
      else if (end == bytes.size() && l.raw.back() == 0x1A)
        ending = 1;
      l.fits = l.subject.size() <= 71 && l.raw.size() - ending <= Text::kCapacity;
      lines.push_back(l);
    }
    at = end;
  }
  return lines;
}

// What a flow file that the conversion has dealt with may still hold: the
// lines that cannot be sent, byte for byte.
std::string KeptFlowBytes(const std::vector<FlowFileLine>& lines) {
  std::string kept;
  for (const FlowFileLine& l : lines) {
    if (!l.fits)
      kept += l.raw;
  }
  return kept;
}

namespace {

// The DOS path of a path relative to the drive root, upper-cased, as a
// subject names it: "OUT/00680038.SU0" is C:\OUT\00680038.SU0.
std::string DosPathOf(const std::string& rel) {
  std::string p = "C:\\" + Upper(rel);
  for (char& c : p) {
    if (c == '/')
      c = '\\';
  }
  return p;
}

}  // namespace

namespace {

bool IsRunTimeErrorNumber(int code) {
  return code == 2 || code == 3 || code == 5 || code == 100 || code == 101 ||
         code == 103 || (code >= 150 && code <= 162);
}

}  // namespace

// The problems found, empty when every promise held.
std::vector<std::string> CheckRun(const DriveSnapshot& before, const DriveSnapshot& after,
                                  const RunResult& r, const CheckOptions& opt,
                                  RunFigures* figures) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& p) { problems.push_back(p); };

  if (!opt.killed) {
    if (r.term_signal != 0)
      problem("ended by signal " + std::to_string(r.term_signal));
    if (r.exit_code != 0 && !IsRunTimeErrorNumber(r.exit_code))
      problem("exit code " + std::to_string(r.exit_code));
    if (r.exit_code != 0 && IsRunTimeErrorNumber(r.exit_code) && !opt.quiet_error) {
      char want[32];
      std::snprintf(want, sizeof want, "Runtime error %03d at ", r.exit_code);
      std::size_t at = r.out.rfind("Runtime error ");
      if (at == std::string::npos || r.out.compare(at, std::strlen(want), want) != 0 ||
          r.out.find("\r\n", at) != r.out.size() - 2)
        problem("exit code " + std::to_string(r.exit_code) +
                " without its run-time error report as the last line");
    }
  }
  if (r.timed_out)
    problem("hung");
  if (r.err.find("Sanitizer") != std::string::npos ||
      r.err.find("runtime error:") != std::string::npos)
    problem("sanitizer report");

  // Every readable stored message of the drive, by directory and key.
  std::map<std::string, std::multiset<std::string>> keys;
  std::set<std::string> all_keys;
  // The upper-cased subjects of every unsent message of NETMAIL and the
  // lines of every flow file of OUT: the bundles still to be sent.
  std::set<std::string> wanted;
  for (const auto& [rel, e] : after) {
    const bool file = e.kind == 'f' || (e.kind == 'l' && e.link_to_file);
    if (!file || !IsMsgName(BaseName(rel)) || e.bytes.size() < kMsgHeaderSize)
      continue;
    all_keys.insert(MsgKey(e.bytes));
    // A message the mailer has sent (Sent bit) makes no duplicate.
    const bool sent = (static_cast<unsigned char>(e.bytes[186]) & 0x08) != 0;
    if (((e.mode & S_IWUSR) != 0 || e.kind == 'l') && !sent)
      keys[DirName(rel)].insert(MsgKey(e.bytes));
    if (!sent && DirName(rel) == "NETMAIL")
      wanted.insert(
          Upper(std::string(e.bytes.data() + 72, strnlen(e.bytes.data() + 72, 72))));
  }
  // So is every bundle that a flow file left in place still lists.
  for (const auto& [rel, e] : after) {
    if (e.kind == 'f' && DirName(rel) == "OUT" && IsFlowFileName(BaseName(rel))) {
      for (const FlowFileLine& l : FlowLines(e.bytes))
        wanted.insert(Upper(std::string(l.subject.view())));
    }
  }

  for (const auto& [rel, e] : before) {
    const std::string name = BaseName(rel);
    auto it = after.find(rel);
    if (it == after.end()) {
      if (e.kind == 'f' && IsFlowFileName(name)) {
        NodeAddress dest;
        DecodeFloName(Text(Upper(name.substr(0, name.find('.')))), &dest);
        std::vector<FlowFileLine> lines = FlowLines(e.bytes);
        // A flow file with nothing to send is a poll request.
        if (lines.empty()) {
          FlowFileLine poll;
          poll.subject = Text("Just POLLing around!");
          lines.push_back(poll);
        }
        int verified = 0;
        for (const FlowFileLine& l : lines) {
          if (!l.fits) {
            problem("flow file " + rel + " erased with a line too long to send");
          } else if (all_keys.count(KeyOf(l.subject, dest)) == 0) {
            problem("flow file " + rel + " erased, but no message for its line \"" +
                    std::string(l.subject.view()) + "\"");
          }
          ++verified;
        }
        if (figures != nullptr) {
          ++figures->flow_files_erased;
          figures->lines_verified += verified;
        }
        continue;
      }
      if (Upper(name).size() > 4 &&
          Upper(name).compare(Upper(name).size() - 4, 4, ".BSY") == 0)
        continue;  // a stale busy flag, taken over and released
      if (name.rfind(".dovrake-", 0) == 0)
        continue;  // a killed run's hidden temporary file, removed by the next
      problem("lost " + rel);
      continue;
    }
    const DriveEntry& now = it->second;
    const bool same = now.kind == e.kind && now.mode == e.mode && now.bytes == e.bytes &&
                      now.link == e.link;
    if (same)
      continue;
    const bool emptied = now.kind == 'f' && e.kind == 'f' && now.bytes.empty();
    if (emptied && IsBundleName(name)) {
      if (opt.standard_dirs && DirName(rel) == "OUT" && wanted.count(DosPathOf(rel)) != 0)
        problem("bundle " + rel + " cut while a message or flow file wants it");
      if (figures != nullptr)
        ++figures->bundles_cut;
      continue;
    }
    // A flow file left holding only the lines that cannot be sent, each of
    // the others a stored message.
    if (e.kind == 'f' && now.kind == 'f' && IsFlowFileName(name)) {
      const std::vector<FlowFileLine> lines = FlowLines(e.bytes);
      if (now.bytes == KeptFlowBytes(lines)) {
        NodeAddress dest;
        DecodeFloName(Text(Upper(name.substr(0, name.find('.')))), &dest);
        for (const FlowFileLine& l : lines) {
          if (l.fits && all_keys.count(KeyOf(l.subject, dest)) == 0)
            problem("flow file " + rel + " rewritten, but no message for its line \"" +
                    std::string(l.subject.view()) + "\"");
        }
        continue;
      }
    }
    if (emptied && Upper(name) == "DBRIDGE.RSN")
      continue;
    problem("changed " + rel);
  }

  for (const auto& [rel, e] : after) {
    if (before.count(rel) != 0)
      continue;
    const std::string name = BaseName(rel);
    if (IsWrittenMsgName(name)) {
      if (e.kind != 'f') {
        problem("new " + rel + " is no file");
      } else if (e.bytes.size() < kMsgHeaderSize) {
        problem("partial message " + rel + " of " + std::to_string(e.bytes.size()) +
                " bytes");
      } else if (keys[DirName(rel)].count(MsgKey(e.bytes)) > 1) {
        problem("doubled message " + rel);
      } else if (figures != nullptr) {
        ++figures->messages_created;
      }
      continue;
    }
    if (Upper(name) == "DBRIDGE.RSN" && e.kind == 'f' && e.bytes.empty())
      continue;
    if (opt.killed && Upper(name).size() > 4 &&
        Upper(name).compare(Upper(name).size() - 4, 4, ".BSY") == 0)
      continue;
    if ((opt.killed || opt.allow_temp) && name.rfind(".dovrake-", 0) == 0)
      continue;
    problem("left behind " + rel);
  }
  return problems;
}
