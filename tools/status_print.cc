// Writing the report of dovrake-status; see status_print.h.
#include "status_print.h"

#include <string>

namespace {

// File existence is a three-state int throughout: negative means there is no answer, 0 means
// missing, and anything else means present. JSON shows the first as null, so a script can tell it
// from false.
const char* Exists(int e) {
  return e < 0 ? "null" : (e != 0 ? "true" : "false");
}

const char* ExistsWord(int e) {
  return e < 0 ? "-" : (e != 0 ? "there" : "GONE");
}

// PrintFlowStart calls this only for a reason other than kNo. PrintMsgText calls it for any
// incomplete message, so kNo there means the file was read but held too little, which is the text
// after the switch.
const char* NotReadText(NotRead why) {
  switch (why) {
    case NotRead::kLink:
      return "(not read: a link)";
    case NotRead::kNotRegular:
      return "(not read: no regular file)";
    case NotRead::kUnopened:
      return "(not read: cannot be opened)";
    case NotRead::kNo:
      break;
  }
  return "(shorter than a message header)";
}

// Why the conversion keeps a line in its flow file; "" when it does not.
const char* KeptWhy(FlowSubject fate) {
  // With every enumerator listed and no default, a compiler that warns about unhandled enumerators
  // will point here when one is added.
  switch (fate) {
    case FlowSubject::kNoDrive:
      return "on no drive";
    case FlowSubject::kTooLong:
      return "too long for a subject";
    case FlowSubject::kNotPlain:
      return "a blank or control byte";
    case FlowSubject::kSkipped:
    case FlowSubject::kSend:
    case FlowSubject::kSendHost:
      break;
  }
  return "";
}

void PrintMsgJson(std::FILE* out, const StatusMsg& m) {
  std::fprintf(out, "{\"number\":%ld,\"complete\":%s", m.number,
               m.complete ? "true" : "false");
  if (m.not_read != NotRead::kNo)
    std::fprintf(out, ",\"readable\":false");
  // The fields below are written only for a complete message, so a script must test "complete"
  // before it looks for them.
  if (m.complete) {
    std::fprintf(out, ",\"to\":%s,\"flavour\":%s,\"attribute\":%u,\"attributes\":[",
                 Json(m.to).c_str(), Json(m.flavour).c_str(), m.attribute);
    for (std::size_t a = 0; a < m.attributes.size(); ++a)
      std::fprintf(out, "%s%s", a ? "," : "", Json(m.attributes[a]).c_str());
    std::fprintf(out, "],\"sent\":%s,\"flags\":%s,\"subject\":%s,\"file_exists\":%s",
                 m.sent ? "true" : "false", Json(m.flags).c_str(),
                 Json(m.subject).c_str(), Exists(m.file_exists));
  }
  std::fprintf(out, "}");
}

void PrintMsgText(std::FILE* out, const StatusMsg& m) {
  const std::string name = Shown(m.name);
  if (!m.complete) {
    std::fprintf(out, "  %-9s %s\n", name.c_str(), NotReadText(m.not_read));
    return;
  }
  // "0x", four digits and the terminator take 7 bytes, so a 16-bit attribute fits.
  char attr[8];
  std::snprintf(attr, sizeof attr, "0x%04X", m.attribute);
  // The column widths repeat those of the heading in PrintMsgs; change both together. Empty flags
  // print as "-" so that the column stays visibly filled.
  std::fprintf(out, "  %-9s %-11s %-9s %-6s %-6s %-7s %-5s %s\n", name.c_str(),
               m.to.c_str(), m.flavour.c_str(), m.sent ? "sent" : "no",
               ExistsWord(m.file_exists), attr,
               m.flags.empty() ? "-" : Shown(m.flags).c_str(), Shown(m.subject).c_str());
}

}  // namespace

std::string Shown(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    // Where plain char is signed, a byte such as 0x84 would be negative and print as \xffffff84;
    // the cast keeps it to two digits.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) {
      // Exactly a backslash, "x", two digits and the terminator: 0x1B becomes \x1b.
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string Json(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// In JSON this opens the outermost object, which PrintEnd closes, so it has to run first even when
// there are no messages.
void PrintMsgs(StatusReport* r, const std::string& dos, const std::string& host,
               const std::vector<StatusMsg>& msgs) {
  if (r->json) {
    std::fprintf(r->out, "{\"netmail\":{\"dos\":%s,\"host\":%s,\"messages\":[",
                 Json(dos).c_str(), Json(host).c_str());
    for (std::size_t i = 0; i < msgs.size(); ++i) {
      std::fprintf(r->out, "%s", i ? "," : "");
      PrintMsgJson(r->out, msgs[i]);
    }
    std::fprintf(r->out, "]}");
    return;
  }
  std::fprintf(r->out, "NetMail %s (%s): %zu message(s)\n", Shown(dos).c_str(),
               Shown(host).c_str(), msgs.size());
  if (!msgs.empty()) {
    std::fprintf(r->out, "  %-9s %-11s %-9s %-6s %-6s %-7s %-5s %s\n", "MESSAGE", "TO",
                 "FLAVOUR", "SENT", "FILE", "ATTR", "FLAGS", "SUBJECT");
  }
  for (const StatusMsg& m : msgs)
    PrintMsgText(r->out, m);
}

// The configured outbound is "outbound", as it always was; the directories
// beside and below it follow in "other_outbounds".
void PrintDirStart(StatusReport* r, const OutboundDir& dir, const std::string& host,
                   std::size_t flow_count) {
  const bool readable = !host.empty();
  const std::string dos(dir.path.view());
  // The test sees the count before this directory is added; further down, r->dirs already includes
  // it.
  const bool first = r->dirs++ == 0;
  // Starting from zero again leaves the first flow file of each directory without a leading comma.
  r->flows = 0;
  if (!r->json) {
    if (readable)
      std::fprintf(r->out, "Outbound %s (%s): %zu flow file(s)\n", Shown(dos).c_str(),
                   Shown(host).c_str(), flow_count);
    else
      std::fprintf(r->out, "Outbound %s: cannot be opened\n", Shown(dos).c_str());
    return;
  }
  if (first) {
    std::fprintf(r->out, ",\"outbound\":{");
  } else {
    // The second directory opens the array, and the third and later ones only need a comma.
    // PrintEnd closes the array.
    std::fprintf(r->out, "%s{", r->dirs == 2 ? ",\"other_outbounds\":[" : ",");
  }
  std::fprintf(r->out, "\"dos\":%s,\"host\":%s", Json(dos).c_str(), Json(host).c_str());
  if (!first) {
    // Either the bare literal null or a quoted string: net 5020 and node 1042 give "5020/1042".
    std::string points = "null";
    if (dir.points)
      points = Json(std::to_string(dir.net) + "/" + std::to_string(dir.node));
    std::fprintf(r->out, ",\"zone\":%d,\"points_of\":%s", dir.zone, points.c_str());
  }
  if (!readable)
    std::fprintf(r->out, ",\"readable\":false");
  // Opened for an unreadable directory too, because PrintDirEnd closes the array and the object in
  // every case.
  std::fprintf(r->out, ",\"flow_files\":[");
}

void PrintFlowStart(StatusReport* r, const StatusFlow& flow, NotRead not_read) {
  // PrintFlowLine takes a nonzero count as the sign that a comma is due, so each flow file must
  // start at zero.
  r->lines = 0;
  const std::string name(flow.name.dos.view());
  if (!r->json) {
    std::fprintf(r->out, "  %s  %s  %s%s%s\n", Shown(name).c_str(),
                 flow.to.empty() ? "?" : flow.to.c_str(), flow.flavour.c_str(),
                 not_read == NotRead::kNo ? "" : "  ",
                 not_read == NotRead::kNo ? "" : NotReadText(not_read));
    return;
  }
  std::fprintf(r->out, "%s{\"name\":%s,\"to\":%s,\"flavour\":%s", r->flows++ ? "," : "",
               Json(name).c_str(), Json(flow.to).c_str(), Json(flow.flavour).c_str());
  if (not_read != NotRead::kNo)
    std::fprintf(r->out, ",\"readable\":false");
  std::fprintf(r->out, ",\"lines\":[");
}

void PrintFlowLine(StatusReport* r, const StatusLine& line) {
  // Never null: an empty string means the line is not kept, hence the tests of its first byte
  // below.
  const char* kept = KeptWhy(line.fate);
  if (r->json) {
    std::fprintf(r->out, "%s{\"line\":%s,\"file_exists\":%s", r->lines++ ? "," : "",
                 Json(line.text).c_str(), Exists(line.file_exists));
    if (kept[0] != '\0')
      std::fprintf(r->out, ",\"kept\":%s", Json(kept).c_str());
    std::fprintf(r->out, "}");
    return;
  }
  const char* there =
      line.file_exists < 0 ? "" : (line.file_exists ? "  (there)" : "  (GONE)");
  std::fprintf(r->out, "    %s%s%s%s%s\n", Shown(line.text).c_str(), there,
               kept[0] ? "  (kept: " : "", kept, kept[0] ? ")" : "");
}

// Closes the "lines" array and the flow file's object. It is needed even after a flow file without
// lines, since PrintFlowStart has opened both.
void PrintFlowEnd(StatusReport* r) {
  if (r->json)
    std::fprintf(r->out, "]}");
}

void PrintDirEnd(StatusReport* r) {
  if (r->json)
    std::fprintf(r->out, "]}");
}

// With more than one directory the "other_outbounds" array is still open and is closed here. With
// one or none it was never begun, so an empty one is written and scripts find the key either way.
// The last brace ends the object begun by PrintMsgs.
void PrintEnd(StatusReport* r) {
  if (r->json)
    std::fprintf(r->out, "%s}\n", r->dirs > 1 ? "]" : ",\"other_outbounds\":[]");
}
