// BOMB: one file-attach message for every node that BOMB.LST lists under a
// label.
//
// The command line is  [config] BOMB label file [WITH text].  BOMB.LST is
// found in the current directory or along PATH and read once, top to bottom:
// first up to the label line "BOMB_TAG label", then entry by entry up to the
// next label line or the end of the file. Each entry is
//
//     zone:net/node [name words] [CRASH|HOLD|IMMEDIATE|NORMAL]
//
// and gets its message before the next line is read, so a run cut short
// leaves whole messages for the entries read so far. A bad entry is reported
// and skipped; the file to send is settled at the first usable entry, and
// when it does not exist the run stops before any message is written.
#include "address/node_address.h"
#include "commands/attach_params.h"
#include "commands/commands.h"
#include "config/config.h"
#include "driver/finish_run.h"
#include "driver/run_state.h"
#include "msg/msg_header.h"
#include "msg/msg_writer.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/run_control.h"
#include "platform/text_file.h"
#include "text/text_utils.h"

namespace {

// Code sites of the run-time error report for failures in reading the list.
constexpr uint32_t kSiteListEof = CodeSite(0x4300, 0x0110);
constexpr uint32_t kSiteListRead = CodeSite(0x4300, 0x0120);
constexpr uint32_t kSiteListClose = CodeSite(0x4300, 0x0130);

// The list, open for the whole of one call.
TextFile g_list;

// Ends the run with exit code 0 after an empty line, the message and an
// empty line: the framing of every BOMB stop.
[[noreturn]] void Stop(std::string_view message) {
  WriteEmptyLine();
  WriteLine(message);
  WriteEmptyLine();
  EndRun(0);
}

// Reads the next line of the list into *line; false at the end of the list.
// A failure of the file after it was opened ends the run with the report.
bool NextListLine(Text* line) {
  bool eof = false;
  int err = TextEof(&g_list, &eof);
  if (err != kDosOk)
    RunError(err, kSiteListEof);
  if (eof)
    return false;
  err = TextReadLine(&g_list, line);
  if (err != kDosOk)
    RunError(err, kSiteListRead);
  return true;
}

// Empty lines and lines whose very first character is ";" say nothing. A ";"
// after blanks is not a comment: that line is read like any other.
bool IsSkippedLine(const Text& line) {
  return line.empty() || line.At(1) == ';';
}

// Position (from 1) of the first blank, 0 when there is none.
uint8_t FirstBlank(const Text& line) {
  for (std::size_t i = 1; i <= line.size(); ++i) {
    if (line.At(i) == ' ')
      return static_cast<uint8_t>(i);
  }
  return 0;
}

// Splits line at its first blank into the word in front and the rest after
// it. Without a blank both are the whole line: that is how "BOMB_TAG" alone
// has the label BOMB_TAG, and how an address alone is told apart (its rest
// equals its own token).
void SplitFirstWord(const Text& line, Text* word, Text* rest) {
  const uint8_t blank = FirstBlank(line);
  if (blank == 0) {
    *word = line;
    *rest = line;
    return;
  }
  *word = LeftStr(static_cast<uint8_t>(blank - 1), line);
  *rest = RightStr(static_cast<uint8_t>(line.size() - blank), line);
}

// Reads up to and including the first label line whose label is wanted.
// False when the list ends first.
bool SeekLabel(const Text& wanted) {
  Text line;
  while (NextListLine(&line)) {
    if (IsSkippedLine(line))
      continue;
    Text word;
    Text label;
    SplitFirstWord(StripChar('L', ' ', line), &word, &label);
    if (!(UpperCase(word) == "BOMB_TAG"))
      continue;
    if (StripChar('B', ' ', UpperCase(label)) == wanted)
      return true;
  }
  return false;
}

// What the last word of an entry selects.
struct Flavour {
  const char* word;
  uint16_t bits;  // added to the file-attach base
  char letter;    // the word the writer prints
  const char* kludge;
};

constexpr Flavour kFlavours[] = {
    {"CRASH", kMsgCrash, 'C', ""},
    {"HOLD", kMsgHoldForPickup, 'H', ""},
    // The line feed ends the FLAGS line the writer starts with this text.
    {"IMMEDIATE", 0, 'I', "IMM\r\n"},
    {"NORMAL", 0, 'N', ""},
};
constexpr Flavour kNoFlavour = {"", 0, 'N', ""};

// The flavour named by the last word of rest (the entry without its address),
// and the To name: the words in front of a flavour word, or the whole rest
// when the last word is none. An entry that is its address alone goes to
// "SysOp".
const Flavour& ParseEntryTail(const Text& token, const Text& entry_rest, Text* to_name) {
  const Text rest = StripChar('L', ' ', entry_rest);
  const uint8_t b = LastPos(' ', rest);
  const Text last_word = UpperCase(RightStr(static_cast<uint8_t>(rest.size() - b), rest));
  for (const Flavour& f : kFlavours) {
    if (last_word == f.word) {
      *to_name = StripChar('R', ' ', LeftStr(b, rest));
      return f;
    }
  }
  *to_name = UpperCase(rest) == token ? Text("SysOp") : rest;
  return kNoFlavour;
}

// The file and the WITH text are the same for every message of the run, so
// they are settled once, when the first message is about to be written. A
// section with no usable entry never looks for the file.
void SettleAttachment(int p) {
  g_run.AttachPath = MakeAbsolute(ParamStr(p + 2));
  if (!FileExists(g_run.AttachPath)) {
    Text message("*** ERROR:  File not found...");
    message.Append(g_run.AttachPath);
    TextClose(&g_list);
    Stop(message.view());
  }
  ApplyWithRule(p);
  g_run.FromSysop = true;
}

// Reads the section entry by entry, writing each message before the next
// line is read, up to the next label line or the end of the list.
void SendToSection(int p) {
  bool first_usable = true;
  Text line;
  while (NextListLine(&line)) {
    if (IsSkippedLine(line))
      continue;
    const Text entry = StripChar('B', ' ', line);
    Text token;
    Text rest;
    SplitFirstWord(entry, &token, &rest);
    token = UpperCase(token);
    if (token == "BOMB_TAG")
      return;

    ClearMsgHeader(&g_msg_header);
    if (!ParseNodeAddress(token, g_config.PrimaryZone, &g_run.DestAddress)) {
      Text message("*** ERROR:  Invalid Address... (");
      message.Append(token);
      message.Append(')');
      WriteEmptyLine();
      WriteLine(message.view());
      WriteEmptyLine();
      continue;
    }

    Text to_name;
    const Flavour& flavour = ParseEntryTail(token, rest, &to_name);
    g_run.FlavourLetter = flavour.letter;
    g_run.FlagsKludge = Text(flavour.kludge);

    if (first_usable) {
      SettleAttachment(p);
      first_usable = false;
    }

    StoreHeaderText(g_msg_header.FromUserName, sizeof(g_msg_header.FromUserName),
                    g_config.SysopName);
    WriteAttachMsg(static_cast<uint16_t>(kMsgFileAttached | kMsgBit10 | flavour.bits),
                   g_run.AttachPath, to_name);
  }
}

}  // namespace

void RunBomb() {
  // With a configuration file named in front, every position moves by one.
  const int p = UpperCase(ParamStr(1)) == "BOMB" ? 1 : 2;
  if (ParamCount() < 3)
    Stop("Invalid number of parameters...");

  Text list_path("BOMB.LST");
  if (!FileExists(list_path)) {
    list_path = PathSearch(Text("BOMB.LST"), GetEnvVar(Text("PATH")));
    if (list_path.empty())
      Stop("Could not find BOMB.LST...");
  }

  WriteLine("Reading BOMB.LST...");
  WriteEmptyLine();

  if (TextOpenRead(list_path, &g_list) != kDosOk)
    Stop("*** ERROR reading BOMB.LST...");

  const Text label = UpperCase(ParamStr(p + 1));
  if (SeekLabel(label)) {
    SendToSection(p);
  } else {
    // Not a stop: the run ends normally, with nothing sent.
    Text warning("*** Warning:  ");
    warning.Append(label);
    warning.Append(" label not found in BOMB.LST...");
    WriteLine(warning.view());
  }

  const int err = TextClose(&g_list);
  if (err != kDosOk)
    RunError(err, kSiteListClose);
  FinishRun();
}
