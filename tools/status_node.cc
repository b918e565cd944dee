// Reading a node for dovrake-status; see status_node.h.
#include "status_node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "address/node_address.h"
#include "commands/flow_reader.h"
#include "msg/msg_header.h"
#include "msg/msg_lines.h"
#include "msg/msg_place.h"
#include "msg/stored_msgs.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_file.h"
#include "platform/files/node_open.h"
#include "platform/files/text_file.h"
#include "platform/run/current_dir.h"
#include "platform/run/subject_file.h"
#include "text/text_utils.h"

namespace {

// Of a message's text only this much is read: its kludge lines come first,
// and a file of any size (a sparse one of gigabytes) costs no more.
constexpr std::size_t kKludgeBytes = 4096;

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

// At most max bytes from the start of the entry name of dir, opened as the
// run opens what lies in the node (node_open.h); kOpened or why it was not
// read. A failed read ends what was read.
NotRead ReadHead(const NewFileDir& dir, const std::string& name, std::size_t max,
                 std::string* bytes) {
  int fd = -1;
  struct stat st;
  switch (NodeOpenFile(dir.fd, name.c_str(), O_RDONLY, &fd, &st)) {
    case NodeOpen::kOpened:
      break;
    case NodeOpen::kLink:
      return NotRead::kLink;
    case NodeOpen::kOtherKind:
      return NotRead::kNotRegular;
    case NodeOpen::kGone:
    case NodeOpen::kFailed:
      return NotRead::kUnopened;
  }
  bytes->assign(max, '\0');
  std::size_t got = 0;
  while (got < max) {
    const ssize_t n = read(fd, bytes->data() + got, max - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  bytes->resize(got);
  close(fd);
  return NotRead::kNo;
}

std::string Field(const char* field, std::size_t width) {
  std::size_t n = 0;
  while (n < width && field[n] != '\0')
    ++n;
  return std::string(field, n);
}

// The value of the kludge line "\x01FLAGS value" among the kludge lines at
// the start of text (each ended by CR, LF or both), or "".
std::string FlagsValue(std::string_view text) {
  constexpr std::string_view kFlags = "FLAGS ";
  std::size_t at = 0;
  while (at < text.size() && text[at] == '\x01') {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view line = text.substr(at + 1, end - at - 1);
    if (line.substr(0, kFlags.size()) == kFlags)
      return std::string(line.substr(kFlags.size()));
    at = end;
    while (at < text.size() && (text[at] == '\r' || text[at] == '\n'))
      ++at;
  }
  return std::string();
}

bool HasFlag(std::string_view flags, std::string_view word) {
  std::size_t at = 0;
  while (at < flags.size()) {
    const std::size_t end = std::min(flags.find(' ', at), flags.size());
    if (flags.substr(at, end - at) == word)
      return true;
    at = end + 1;
  }
  return false;
}

// A stored message keeps only the crash and hold bits; FLAGS IMM and DIR
// mark an immediate or a direct one.
std::string FlavourOfMsg(unsigned attribute, std::string_view flags) {
  char letter = 'N';
  if (attribute & kMsgCrash)
    letter = 'C';
  else if (attribute & kMsgHoldForPickup)
    letter = 'H';
  else if (HasFlag(flags, "IMM"))
    letter = 'I';
  else if (HasFlag(flags, "DIR"))
    letter = 'D';
  return std::string(FlavourWord(letter));
}

// net/node, with the zone in front unless it is zone (0: none) and the
// point behind unless it is 0.
std::string AddressText(uint16_t zone, uint16_t shown_unless, int16_t net, int16_t node,
                        int16_t point) {
  // Appended piece by piece: a literal put in front of a number's text is
  // what g++ 12 at -O3 takes for an overlapping copy (-Wrestrict).
  std::string s;
  if (zone != 0 && zone != shown_unless) {
    s += std::to_string(zone);
    s += ':';
  }
  s += std::to_string(net);
  s += '/';
  s += std::to_string(node);
  if (point != 0) {
    s += '.';
    s += std::to_string(point);
  }
  return s;
}

// Why the entry name of dir, which the open refused, is not read.
NotRead WhyNotOpened(const NewFileDir& dir, const SharedName& name) {
  FileId named;
  if (NamedFileIdIn(dir, name, &named) != kDosOk)
    return NotRead::kUnopened;
  if (S_ISLNK(named.mode))
    return NotRead::kLink;
  return S_ISREG(named.mode) ? NotRead::kUnopened : NotRead::kNotRegular;
}

void ReadMsg(const NewFileDir& dir, const std::string& name, StatusMsg* m) {
  std::string bytes;
  m->not_read = ReadHead(dir, name, kMsgHeaderSize + kKludgeBytes, &bytes);
  if (m->not_read != NotRead::kNo) {
    m->complete = false;
    return;
  }
  if (bytes.size() < kMsgHeaderSize) {
    m->complete = false;
    return;
  }
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  MsgHeader h;
  MsgHeaderFromBytes(raw, &h);
  const std::string_view text = std::string_view(bytes).substr(kMsgHeaderSize);
  const MsgPlace place = StoredMsgPlace(raw + kMsgHeaderSize, text.size(), 0);
  m->to = AddressText(place.zone, 0, h.DestNet, h.DestNode, place.point);
  m->attribute = h.Attribute;
  for (const auto& a : kAttrNames) {
    if (h.Attribute & a.bit)
      m->attributes.emplace_back(a.name);
  }
  m->sent = (h.Attribute & kMsgSent) != 0;
  m->subject = Field(h.Subject, sizeof h.Subject);
  m->flags = FlagsValue(text);
  m->flavour = FlavourOfMsg(h.Attribute, m->flags);
  if (h.Attribute & kMsgFileAttached)
    m->file_exists = AttachedFileExists(Text(m->subject)) ? 1 : 0;
}

}  // namespace

void ReadStoredMsgs(const DirText& netmail, long from, std::vector<StatusMsg>* msgs) {
  msgs->clear();
  NewFileDir dir;
  if (NewFileDirOpen(netmail, &dir) != kDosOk)
    return;
  // The names and numbers of the one walk of the directory; each file is
  // then opened here as a reader beside the run opens it, read-only.
  StoredMsgWalk walk;
  StoredMsgWalkStart(&dir, false, &walk);
  for (const HeldMatch& name : walk.names) {
    StatusMsg m;
    m.number = StoredMsgNumber(name.dos);
    if (m.number <= 0 || m.number < from)
      continue;
    m.name = std::string(name.dos.view());
    ReadMsg(dir, name.host, &m);
    msgs->push_back(std::move(m));
  }
  NewFileDirClose(&dir);
  std::sort(msgs->begin(), msgs->end(), [](const StatusMsg& a, const StatusMsg& b) {
    return a.number != b.number ? a.number < b.number : a.name < b.name;
  });
}

bool OpenStatusDir(const Text& outbound, const OutboundDir& dir, uint16_t own_zone,
                   NewFileDir* held, std::vector<StatusFlow>* flows) {
  flows->clear();
  if (OpenOutboundDir(outbound, dir, DirNames::kNone, held) != kDosOk)
    return false;
  std::vector<std::string> hosts;
  ListSharedNames(*held, Text("*.?LO"), &hosts);
  for (const std::string& host : hosts) {
    StatusFlow flow;
    flow.name = SharedNameOfHost(host);
    const std::string_view n = flow.name.dos.view();
    const std::size_t dot = n.find('.');
    NodeAddress a;
    if (FlowFileAddress(dir, Text(n.substr(0, dot)), &a))
      flow.to = AddressText(a.Zone, own_zone, a.Net, a.Node, a.Point);
    const char letter = dot + 1 < n.size() ? n[dot + 1] : '\0';
    flow.flavour =
        std::string(FlavourWord(UpperCase(Text(std::string_view(&letter, 1))).At(1)));
    flows->push_back(std::move(flow));
  }
  return true;
}

NotRead OpenFlowFile(const NewFileDir& held, const StatusFlow& flow, FlowReader* reader) {
  FileId opened;
  if (FlowReaderOpenIn(held, flow.name, reader, &opened) == kDosOk)
    return NotRead::kNo;
  return WhyNotOpened(held, flow.name);
}

bool NextStatusLine(FlowReader* reader, bool host_reader, StatusLine* out) {
  FlowLine line;
  if (!FlowReaderNext(reader, &line)) {
    TextClose(&reader->file);
    return false;
  }
  std::string_view text = line.line.view();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  out->text = std::string(text);
  Text flags;
  Text subject;
  out->fate = FlowLineFate(line.line, line.cut, host_reader, &flags, &subject);
  out->file_exists = -1;
  if (out->fate != FlowSubject::kSkipped && !line.cut && !subject.empty())
    out->file_exists = AttachedFileExists(subject) ? 1 : 0;
  return true;
}
