// Finding the zone outbounds and point directories of the outbound.
#include "commands/outbound_dirs.h"

#include <string>
#include <string_view>

#include "platform/dos/dos_error.h"
#include "platform/files/shared_dir.h"
#include "platform/run/console.h"
#include "text/text_utils.h"

namespace {

// The value of s when it is exactly `digits` hex digits, else -1.
long HexValue(std::string_view s, std::size_t digits) {
  if (s.size() != digits)
    return -1;
  long v = 0;
  for (char c : s) {
    // The :: reaches the one-character HexValue outside this unnamed namespace; a plain call would
    // find only the two-parameter one here.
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

void WarnLink(const Text& path) {
  Text warning("*** WARNING:  ");
  warning.Append(path);
  warning.Append(" is a link; it is left alone.");
  WriteLine(warning.view());
}

// The directory host_name of parent as *d, through parent and never through
// a link (with a warning line for one); false when it cannot be held.
bool OpenBelow(const NewFileDir& parent, const std::string& host_name, const Text& path,
               DirNames names, NewFileDir* d) {
  bool link = false;
  if (NewFileDirOpenBelow(parent, host_name, path, d, &link, names) == kDosOk)
    return true;
  if (link)
    WarnLink(path);
  NewFileDirClose(d);
  return false;
}

// The point directories NNNNMMMM.PNT of dir, held open as held.
void AddPoints(const OutboundDir& dir, const NewFileDir& held,
               std::vector<OutboundDir>* dirs) {
  std::vector<std::string> hosts;
  ListSharedDirNames(held, Text("*.PNT"), &hosts);
  for (const std::string& host : hosts) {
    const Text name = UpperCase(Text(host));
    const std::string_view n = name.view();
    const long net = HexValue(n.substr(0, 4), 4);
    const long node = n.size() == 12 ? HexValue(n.substr(4, 4), 4) : -1;
    if (net < 0 || node < 0)
      continue;
    OutboundDir points = dir;
    points.path = Join(dir.path, n);
    points.points = true;
    points.net = static_cast<int16_t>(net);
    points.node = static_cast<int16_t>(node);
    points.point_host = host;
    NewFileDir below;
    if (!OpenBelow(held, host, points.path, DirNames::kNone, &below))
      continue;
    NewFileDirClose(&below);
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
  dirs->push_back(own);
  if (only_own)
    return;
  NewFileDir held;
  if (NewFileDirOpen(outbound, &held, DirNames::kNone) == kDosOk)
    AddPoints(own, held, dirs);
  NewFileDirClose(&held);
  if (outbound.empty() || outbound.At(outbound.size()) == '\\' ||
      outbound.At(outbound.size()) == ':')
    return;

  // X.ZZZ lies beside X: the search for "X.*" in X's parent finds them.
  const std::size_t base = outbound.view().rfind('\\') + 1;
  const std::size_t stem = outbound.size() - base;
  Text pattern(outbound.view().substr(base));
  pattern.Append(".*");
  NewFileDir parent;
  std::vector<std::string> hosts;
  if (NewFileDirOpenParent(outbound, &parent) == kDosOk)
    ListSharedDirNames(parent, pattern, &hosts);
  for (const std::string& host : hosts) {
    const Text name = UpperCase(Text(host));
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
    z.zone_host = host;
    z.zone_path = z.path;
    if (!OpenBelow(parent, host, z.path, DirNames::kNone, &held))
      continue;
    dirs->push_back(z);
    AddPoints(z, held, dirs);
    NewFileDirClose(&held);
  }
  NewFileDirClose(&parent);
}

int OpenOutboundDir(const Text& outbound, const OutboundDir& dir, DirNames names,
                    NewFileDir* held) {
  NewFileDirClose(held);
  // 1. The outbound or the zone outbound; its names are watched only when
  //    it is the directory to work in.
  const DirNames top_names = dir.point_host.empty() ? names : DirNames::kNone;
  NewFileDir top;
  if (dir.zone_host.empty()) {
    const int rc = NewFileDirOpen(outbound, &top, top_names);
    if (rc != kDosOk)
      return rc;
  } else {
    NewFileDir parent;
    int rc = NewFileDirOpenParent(outbound, &parent);
    const bool opened =
        rc == kDosOk && OpenBelow(parent, dir.zone_host, dir.zone_path, top_names, &top);
    NewFileDirClose(&parent);
    if (!opened)
      return rc != kDosOk ? rc : kPathNotFound;
  }
  if (dir.point_host.empty()) {
    *held = top;  // the descriptors move to *held
    return kDosOk;
  }
  // 2. The point directory in it.
  const bool opened = OpenBelow(top, dir.point_host, dir.path, names, held);
  NewFileDirClose(&top);
  return opened ? kDosOk : kPathNotFound;
}

bool FlowFileAddress(const OutboundDir& dir, const Text& base_name, NodeAddress* out) {
  *out = NodeAddress();
  out->Zone = static_cast<decltype(out->Zone)>(dir.zone);
  if (!dir.points) {
    DecodeFloName(base_name, out);
    return true;
  }
  // The base name must be exactly eight hex digits: 0000000A is point 10, while 00008000 is 32768,
  // one more than the signed 16-bit Point holds. On false, *out is already reset and carries only
  // the zone.
  const long point = HexValue(base_name.view(), 8);
  if (point < 0 || point > 32767)
    return false;
  out->Net = dir.net;
  out->Node = dir.node;
  out->Point = static_cast<int16_t>(point);
  return true;
}
