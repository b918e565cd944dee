// Finding the zone outbounds and point directories of the outbound.
#include "commands/outbound_dirs.h"

#include <string_view>

#include "platform/dos/dir_search.h"
#include "platform/run/console.h"
#include "text/text_utils.h"

namespace {

// The value of s when it is exactly `digits` hex digits, else -1.
long HexValue(std::string_view s, std::size_t digits) {
  if (s.size() != digits)
    return -1;
  long v = 0;
  for (char c : s) {
    const int d = ::HexValue(c);
    if (d < 0)
      return -1;
    v = v * 16 + d;
  }
  return v;
}

Text Join(const Text& dir, std::string_view name) {
  Text path = dir;
  path.Append('\\');
  path.Append(name);
  return path;
}

// Every directory of `pattern` (a directory search pattern), by name.
std::vector<Text> SubDirs(const Text& pattern) {
  std::vector<Text> names;
  DirSearch search;
  DirSearchStart(pattern, kAttrDirectory, &search);
  DirEntry entry;
  while (DirSearchNext(&search, &entry)) {
    if ((entry.Attr & kAttrDirectory) != 0)
      names.push_back(entry.Name);
  }
  return names;
}

// dir itself, then its point directories NNNNMMMM.PNT.
void AddWithPoints(const OutboundDir& dir, bool only_own,
                   std::vector<OutboundDir>* dirs) {
  dirs->push_back(dir);
  if (only_own)
    return;
  for (const Text& name : SubDirs(Join(dir.path, "*.PNT"))) {
    const std::string_view n = name.view();
    const long net = HexValue(n.substr(0, 4), 4);
    const long node = n.size() == 12 ? HexValue(n.substr(4, 4), 4) : -1;
    if (net < 0 || node < 0)
      continue;
    OutboundDir points;
    points.path = Join(dir.path, n);
    points.zone = dir.zone;
    points.points = true;
    points.net = static_cast<int16_t>(net);
    points.node = static_cast<int16_t>(node);
    dirs->push_back(points);
  }
}

}  // namespace

void ListOutboundDirs(const Text& outbound, int own_zone, bool only_own,
                      std::vector<OutboundDir>* dirs) {
  dirs->clear();
  OutboundDir own;
  own.path = outbound;
  own.zone = own_zone;
  AddWithPoints(own, only_own, dirs);
  if (only_own || outbound.empty() || outbound.At(outbound.size()) == '\\' ||
      outbound.At(outbound.size()) == ':')
    return;

  // X.ZZZ lies beside X: the search for "X.*" in X's parent finds them.
  Text pattern = outbound;
  pattern.Append(".*");
  const std::size_t base = outbound.view().rfind('\\') + 1;
  const std::size_t stem = outbound.size() - base;
  for (const Text& name : SubDirs(pattern)) {
    const std::string_view n = name.view();
    if (n.size() != stem + 4 || n[stem] != '.')
      continue;
    const long zone = HexValue(n.substr(stem + 1), 3);
    if (zone < 0)
      continue;
    OutboundDir z;
    z.path = outbound;
    z.path.Append(n.substr(stem));
    if (zone == 0) {
      Text warning("*** WARNING:  ");
      warning.Append(z.path);
      warning.Append(" names no zone; its flow files are left alone.");
      WriteLine(warning.view());
      continue;
    }
    z.zone = static_cast<int>(zone);
    AddWithPoints(z, false, dirs);
  }
}

bool FlowFileAddress(const OutboundDir& dir, const Text& base_name, NodeAddress* out) {
  *out = NodeAddress();
  out->Zone = static_cast<decltype(out->Zone)>(dir.zone);
  if (!dir.points) {
    DecodeFloName(base_name, out);
    return true;
  }
  const long point = HexValue(base_name.view(), 8);
  if (point < 0 || point > 32767)
    return false;
  out->Net = dir.net;
  out->Node = dir.node;
  out->Point = static_cast<int16_t>(point);
  return true;
}
