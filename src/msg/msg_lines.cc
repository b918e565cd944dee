// The writer's console lines; see msg_lines.h.
//
// A "Creating" line is made for every message, so it is put together on the
// stack, its numbers laid in without a text of their own, and added to the
// batch's text at once.
#include "msg/msg_lines.h"

#include <cstring>
#include <string_view>

#include "text/text_utils.h"

namespace {

constexpr std::string_view kEnd = "\r\n";

// A line put together in place, its pieces copied by their own length. A
// number and the flavour word are copied sixteen bytes at a time whatever
// their length (the bytes past the piece are written over by the next one or
// lie past the line's end): a copy of a length known only at run time was a
// call of the C library's memcpy each, five per "Creating" line.
struct LineBuilder {
  // The longest line is 67 characters; a piece of sixteen from there stays
  // within the buffer.
  char buf[96];
  std::size_t n = 0;
  LineBuilder() {}  // NOLINT: buf stays unset on purpose
  void Add(std::string_view s) {
    std::memcpy(buf + n, s.data(), s.size());
    n += s.size();
  }
  // Sixteen bytes from s.data(), of which the first s.size() count.
  void AddPadded(std::string_view s) {
    std::memcpy(buf + n, s.data(), 16);
    n += s.size();
  }
  void AddNumber(int32_t v) {
    char digits[32] = {};  // IntDigits fills the first 11; 16 from any of them fit
    AddPadded(IntDigits(v, digits));
  }
  // "(NET/NODE)" and the line end.
  void AddDestination(const MsgHeader& h) {
    Add("(");
    AddNumber(h.DestNet);
    Add("/");
    AddNumber(h.DestNode);
    Add(")\r\n");
  }
  std::string_view view() const { return std::string_view(buf, n); }
};

// A line the run log keeps, and one it leaves out; an empty line is never
// logged.
void Logged(std::string_view line, HeldLines* out) {
  out->console += line;
  out->logged += line;
}
void Shown(std::string_view line, HeldLines* out) {
  out->console += line;
}

}  // namespace

// The flavour words, each at the start of sixteen bytes (AddPadded).
constexpr char kFlavourWords[5][16] = {"HOLD", "DIRECT", "CRASH", "IMMEDIATE", "NORMAL"};

std::string_view FlavourWord(char letter) {
  switch (letter) {
    case 'H':
      return std::string_view(kFlavourWords[0], 4);
    case 'D':
      return std::string_view(kFlavourWords[1], 6);
    case 'C':
      return std::string_view(kFlavourWords[2], 5);
    case 'I':
      return std::string_view(kFlavourWords[3], 9);
    default:
      return std::string_view(kFlavourWords[4], 6);
  }
}

// The longest line: "Creating IMMEDIATE MSG attach file -32768.MSG for
// (-32768/-32768)" and CR LF, well within the builder.
void AddCreatingLine(char flavour_letter, int16_t number, const MsgHeader& h,
                     HeldLines* out) {
  LineBuilder line;
  line.Add("Creating ");
  line.AddPadded(FlavourWord(flavour_letter));
  line.Add(" MSG attach file ");
  line.AddNumber(number);
  line.Add(".MSG for ");
  line.AddDestination(h);
  Logged(line.view(), out);
}

void AddDuplicateLines(const Text& subject, const MsgHeader& h, HeldLines* out) {
  Shown(kEnd, out);
  LineBuilder line;
  line.Add("NetMail message already exists for ");
  line.AddDestination(h);
  Logged(line.view(), out);
  std::string with = "with ";
  with += subject.view();
  with += " in the subject line.";
  with += kEnd;
  Logged(with, out);
  Shown(kEnd, out);
}

void AddAppendingLines(const Text& shown, HeldLines* out) {
  std::string line = "Appending ";
  line += shown.view();
  line += " to NetMail Message.";
  line += kEnd;
  Shown(line, out);
  Shown(kEnd, out);
  if (shown == "CON") {
    Shown(kEnd, out);
    Shown("Now enter your NetMail message.  End each line with a carriage return.\r\n",
          out);
    Shown("On a line by itself, press CTRL-Z followed by <ENTER> to save message.\r\n",
          out);
    Shown(kEnd, out);
  }
}

void AddTextMissingLines(const Text& shown, HeldLines* out) {
  Shown(kEnd, out);
  std::string line = "Message text ";
  line += shown.view();
  line += " does not exist.";
  line += kEnd;
  Logged(line, out);
}
