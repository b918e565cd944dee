// The writer's console lines; see msg_lines.h.
#include "msg/msg_lines.h"

#include <cstring>
#include <string_view>

#include "platform/run/console.h"
#include "text/text_utils.h"

namespace {

// A console line longer than a text can be: the duplicate lines print the
// subject in full after their own words. The "Creating" line is built for
// every message, so the builder clears nothing, and a piece that fits, as
// every piece of this writer's lines does, is copied by its own length.
struct LineBuilder {
  char buf[512];
  std::size_t n = 0;
  LineBuilder() {}  // NOLINT: buf stays unset on purpose
  LineBuilder& Add(std::string_view s) {
    if (s.size() <= sizeof buf - n) {
      std::memcpy(buf + n, s.data(), s.size());
      n += s.size();
    } else {
      std::memcpy(buf + n, s.data(), sizeof buf - n);
      n = sizeof buf;
    }
    return *this;
  }
  LineBuilder& Add(int32_t v) { return Add(IntToStr(v).view()); }
  std::string_view view() const { return std::string_view(buf, n); }
};

}  // namespace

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

void PrintCreatingLine(char flavour_letter, int16_t number, const MsgHeader& h) {
  WriteLine(LineBuilder()
                .Add("Creating ")
                .Add(FlavourWord(flavour_letter))
                .Add(" MSG attach file ")
                .Add(number)
                .Add(".MSG for (")
                .Add(h.DestNet)
                .Add("/")
                .Add(h.DestNode)
                .Add(")")
                .view());
}

void PrintDuplicateLines(const Text& subject, const MsgHeader& h) {
  WriteEmptyLine();
  WriteLine(LineBuilder()
                .Add("NetMail message already exists for (")
                .Add(h.DestNet)
                .Add("/")
                .Add(h.DestNode)
                .Add(")")
                .view());
  WriteLine(
      LineBuilder().Add("with ").Add(subject.view()).Add(" in the subject line.").view());
  WriteEmptyLine();
}

void PrintAppendingLines(const Text& shown) {
  WriteProgressLine(LineBuilder()
                        .Add("Appending ")
                        .Add(shown.view())
                        .Add(" to NetMail Message.")
                        .view());
  WriteEmptyLine();
  if (shown == "CON") {
    WriteEmptyLine();
    WriteProgressLine(
        "Now enter your NetMail message.  End each line with a carriage return.");
    WriteProgressLine(
        "On a line by itself, press CTRL-Z followed by <ENTER> to save message.");
    WriteEmptyLine();
  }
}

void PrintTextMissingLines(const Text& shown) {
  WriteEmptyLine();
  WriteLine(LineBuilder()
                .Add("Message text ")
                .Add(shown.view())
                .Add(" does not exist.")
                .view());
}
