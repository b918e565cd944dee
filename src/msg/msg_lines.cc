// The writer's console lines; see msg_lines.h.
//
// A "Creating" line is made for every message, so its pieces go straight
// into the batch's text and its numbers are written digit by digit, without
// a text of their own.
#include "msg/msg_lines.h"

#include <string_view>

namespace {

constexpr std::string_view kEnd = "\r\n";

void AddNumber(int32_t v, std::string* out) {
  char digits[12];
  std::size_t n = sizeof digits;
  uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    digits[--n] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0)
    digits[--n] = '-';
  out->append(digits + n, sizeof digits - n);
}

std::string_view FlavourWord(char letter) {
  switch (letter) {
    case 'H':
      return "HOLD";
    case 'D':
      return "DIRECT";
    case 'C':
      return "CRASH";
    case 'I':
      return "IMMEDIATE";
    default:
      return "NORMAL";
  }
}

// "(NET/NODE)" and the line end.
void AddDestination(const MsgHeader& h, std::string* out) {
  out->push_back('(');
  AddNumber(h.DestNet, out);
  out->push_back('/');
  AddNumber(h.DestNode, out);
  out->push_back(')');
  out->append(kEnd);
}

}  // namespace

void AddCreatingLine(char flavour_letter, int16_t number, const MsgHeader& h,
                     std::string* out) {
  out->append("Creating ");
  out->append(FlavourWord(flavour_letter));
  out->append(" MSG attach file ");
  AddNumber(number, out);
  out->append(".MSG for ");
  AddDestination(h, out);
}

void AddDuplicateLines(const Text& subject, const MsgHeader& h, std::string* out) {
  out->append(kEnd);
  out->append("NetMail message already exists for ");
  AddDestination(h, out);
  out->append("with ");
  out->append(subject.view());
  out->append(" in the subject line.");
  out->append(kEnd);
  out->append(kEnd);
}

void AddAppendingLines(const Text& shown, std::string* out) {
  out->append("Appending ");
  out->append(shown.view());
  out->append(" to NetMail Message.");
  out->append(kEnd);
  out->append(kEnd);
  if (shown == "CON") {
    out->append(kEnd);
    out->append("Now enter your NetMail message.  End each line with a carriage return.");
    out->append(kEnd);
    out->append("On a line by itself, press CTRL-Z followed by <ENTER> to save message.");
    out->append(kEnd);
    out->append(kEnd);
  }
}

void AddTextMissingLines(const Text& shown, std::string* out) {
  out->append(kEnd);
  out->append("Message text ");
  out->append(shown.view());
  out->append(" does not exist.");
  out->append(kEnd);
}
