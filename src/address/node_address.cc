// Node address parsing; see node_address.h.
#include "address/node_address.h"

#include <string_view>

#include "text/text_utils.h"

namespace {

constexpr int32_t kHighestNumber = 32767;

// A plain decimal number of at least one digit, at most 32767.
bool ParseNumber(std::string_view s, int32_t* value) {
  if (s.empty())
    return false;
  int32_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9')
      return false;
    v = v * 10 + (c - '0');
    if (v > kHighestNumber)
      return false;
  }
  *value = v;
  return true;
}

// The parts of [zone:]net/node[.point][@domain]; zone 0 when none is written.
struct AddressParts {
  int32_t zone = 0;
  int32_t net = 0;
  int32_t node = 0;
  int32_t point = 0;
};

bool SplitAddress(std::string_view s, AddressParts* parts) {
  // 1. Everything from the first "@" on names the domain, which plays no
  //    part in routing here.
  s = s.substr(0, s.find('@'));
  // 2. A zone in front, ended by ":", must be 1 or more.
  const std::size_t colon = s.find(':');
  if (colon != std::string_view::npos) {
    if (!ParseNumber(s.substr(0, colon), &parts->zone) || parts->zone == 0)
      return false;
    s.remove_prefix(colon + 1);
  }
  // 3. The net, ended by "/".
  const std::size_t slash = s.find('/');
  if (slash == std::string_view::npos || !ParseNumber(s.substr(0, slash), &parts->net))
    return false;
  s.remove_prefix(slash + 1);
  // 4. The node, and a point after a ".".
  const std::size_t dot = s.find('.');
  if (!ParseNumber(s.substr(0, dot), &parts->node))
    return false;
  if (dot != std::string_view::npos && !ParseNumber(s.substr(dot + 1), &parts->point))
    return false;
  // 5. A net of 0 names no net a message can be routed to.
  return parts->net != 0;
}

}  // namespace

bool ParseNodeAddress(const Text& text, uint16_t default_zone, NodeAddress* out) {
  *out = NodeAddress();
  AddressParts parts;
  if (!SplitAddress(text.view(), &parts))
    return false;
  const uint16_t zone =
      parts.zone != 0 ? static_cast<uint16_t>(parts.zone) : default_zone;
  if (zone == 0 || zone > kHighestZone)
    return false;
  out->Zone = zone;
  out->Net = static_cast<int16_t>(parts.net);
  out->Node = static_cast<int16_t>(parts.node);
  out->Point = static_cast<int16_t>(parts.point);
  return true;
}

bool ParseOwnAddress(const Text& text, NodeAddress* out, uint16_t* zone_given) {
  AddressParts parts;
  const bool usable = SplitAddress(text.view(), &parts);
  if (!usable)
    parts = AddressParts();
  *zone_given = static_cast<uint16_t>(parts.zone);
  out->Net = static_cast<int16_t>(parts.net);
  out->Node = static_cast<int16_t>(parts.node);
  out->Point = static_cast<int16_t>(parts.point);
  return usable;
}

bool ParseZone(const Text& text, uint16_t* zone) {
  int32_t v = 0;
  if (!ParseNumber(text.view(), &v) || v == 0)
    return false;
  *zone = static_cast<uint16_t>(v);
  return true;
}

void DecodeFloName(const Text& base_name, NodeAddress* out) {
  uint16_t sum = 0;
  int exponent = 3;
  for (std::size_t pos = 1; pos <= 8; ++pos) {
    const uint16_t weight =
        static_cast<uint16_t>(Power(16, static_cast<int16_t>(exponent)));
    --exponent;
    const char c = pos <= base_name.len ? base_name.At(pos) : '\0';
    uint16_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint16_t>(c - '0');
    if (c >= 'A' && c <= 'F')
      digit = static_cast<uint16_t>(c - 'A' + 10);
    sum = static_cast<uint16_t>(sum + digit * weight);
    if (pos == 4) {
      out->Net = static_cast<int16_t>(sum);
      sum = 0;
      exponent = 3;
    }
  }
  out->Node = static_cast<int16_t>(sum);
}
