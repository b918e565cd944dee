// One case of the whole-program fuzzing; see fuzz_case.h.
#include "support/fuzz_case.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/drive_state.h"
#include "support/fuzz_gen.h"

namespace program_fuzz {

namespace {

// Draws one test case from a single seeded Gen. MakeCase writes the configuration, flow files,
// messages and bundles, then composes a command line with the input and files it may need; the
// text helpers return the content of one kind of file, and Config may also make a directory. Since
// they share one Gen, adding or removing a draw changes whatever is drawn after it for the same
// case number. StandardDirs draws nothing and only reads configuration files back from the drive.
const std::vector<std::string> kSubjects = {
    "C:\\OUT\\00680038.SU0", "C:\\FILES\\NEWS.ZIP",
    "c:\\files\\news.zip",   "C:\\X.ZIP",
    " C:\\WITH BLANKS ",     ""};
// The eight digits are net and node in hexadecimal: 00680038 is 0x68 = 104 and 0x38 = 56, the
// 104/56 of the addresses and messages below, and 01180001 is 280/1, the ADDRESS in Config.
// 0068G038 is not a hexadecimal number.
const std::vector<std::string> kNodes = {"00680038", "0068003a", "0068003A", "FFFFFFFF",
                                         "8000000F", "0068G038", "01180001"};

std::string Line(Gen& g) {
  static const std::vector<std::string> marks = {"", "", "#", "^", "#^", "^#", "##"};
  static const std::vector<std::string> ends = {"\r\n", "\r\n", "\n", "\r", "", "\r\r\n"};
  std::string body;
  // Values 3 and 4 both reach default, so about two bodies in five are subjects. Case 2 gives 250
  // to 312 characters, on both sides of 255.
  switch (g.Below(5)) {
    case 0:
      body = g.Printable(40);
      break;
    case 1:
      body = g.Bytes(20);
      break;
    case 2:
      body = std::string(250 + g.Below(60), 'L') + g.Printable(3);
      break;
    default:
      body = g.Pick(kSubjects);
  }
  return g.Pick(marks) + body + g.Pick(ends);
}

std::string FlowFile(Gen& g) {
  std::string s;
  int lines = static_cast<int>(g.Below(6));
  for (int i = 0; i < lines; ++i)
    s += Line(g);
  if (g.Chance(10))
    s += "\x1a";
  if (g.Chance(15))
    s = g.Mutate(s);
  return s;
}

std::string Header(Gen& g, const std::string& subject, int net, int node, unsigned attr) {
  std::string h = StoredMsgBytes(subject, net, node, attr);
  // StoredMsgBytes is called without a body, so the message is 190 bytes here and can grow to at
  // most 490.
  if (g.Chance(20))
    h += g.Bytes(300);
  return h;
}

std::string Config(Gen& g, const TempDrive& d) {
  static const std::vector<std::string> dirs = {
      "C:\\NETMAIL", "C:\\NETMAIL",   "C:\\NETMAIL",   "c:\\netmail",
      "NETMAIL",     "C:\\MISSING",   "C:\\NETMAIL\\", "C:\\NETMAIL\\..\\NETMAIL",
      "C:\\OUT",     "\\NETMAIL  old"};
  std::vector<std::string> lines = {"PRIMARY_ZONE 2", "ADDRESS 280/1",
                                    "NETMAIL C:\\NETMAIL", "OUTBOUND C:\\OUT"};
  if (g.Chance(40))
    lines.push_back("SYSOP " +
                    g.Pick(std::vector<std::string>{
                        "john  q.  public", std::string(40, 'n'), g.Printable(30)}));
  if (g.Chance(25)) {
    lines.push_back(g.Pick(
        std::vector<std::string>{"DBRIDGE C:\\DB", "DBRIDGE C:\\NODB", "DBRIDGE"}));
    // Made whichever DBRIDGE line was picked, so C:\DB may be named without existing, or exist
    // without being named.
    if (g.Chance(70))
      d.MakeDir("DB");
  }
  if (g.Chance(30)) {
    int n = 1 + static_cast<int>(g.Below(3));
    for (int i = 0; i < n; ++i) {
      // Below needs a nonzero count. The list starts with at least four lines and each of at most
      // three rounds erases no more than one, so a line is left for every round.
      std::size_t at = g.Below(static_cast<uint32_t>(lines.size()));
      switch (g.Below(8)) {
        case 0:
          lines.erase(lines.begin() + static_cast<long>(at));
          break;
        case 1:
          lines.push_back(lines[at]);
          break;
        case 2:
          lines[at] = g.MixCase(lines[at]);
          break;
        case 3:
          lines[at] =
              g.Pick(std::vector<std::string>{"NETMAIL ", "OUTBOUND "}) + g.Pick(dirs);
          break;
        case 4:
          lines.insert(lines.begin() + static_cast<long>(at), g.Bytes(30));
          break;
        case 5:
          lines[at] = "%" + lines[at];
          break;
        case 6:
          lines.push_back(g.Pick(std::vector<std::string>{"PRIMARY_ZONE ", "ADDRESS "}) +
                          g.Pick(std::vector<std::string>{"258", "abc", "1:234/56",
                                                          "$FFFF/-1", "0", "", "65537"}));
          break;
        default:
          lines[at] = g.Mutate(lines[at]);
      }
    }
  }
  std::string end = g.Chance(5) ? "\n" : "\r\n";
  std::string s;
  for (const std::string& l : lines)
    s += l + end;
  if (g.Chance(3))
    s += std::string(1000, 'x');
  return s;
}

std::string BombList(Gen& g) {
  static const std::vector<std::string> addrs = {
      "1:234/56", "1:234/57",   "2:500/1",    "234/56",  "1:234",    "1:0/5",
      ";",        "300:234/56", "$1:$EA/$38", "0:280/2", "1:104/56", "56/1:234"};
  static const std::vector<std::string> tails = {"",
                                                 " Joe Smith CRASH",
                                                 " hold",
                                                 " Crash Test Dummy",
                                                 " IMMEDIATE",
                                                 " Ann Bell",
                                                 " normal",
                                                 "  x  ",
                                                 " " + std::string(60, 'N') + " HOLD"};
  std::string s = "; hubs\r\n";
  for (const char* label : {"HUBS", "OTHERS"}) {
    s += std::string(g.Chance(20) ? "  bomb_tag  " : "BOMB_TAG ") + label + "\r\n";
    // Zero to five entries, so a label can stand with no addresses under it.
    int n = static_cast<int>(g.Below(6));
    for (int i = 0; i < n; ++i)
      s += g.Pick(addrs) + g.Pick(tails) + "\r\n";
  }
  if (g.Chance(20))
    s = g.Mutate(s);
  return s;
}

}  // namespace

// Every configuration file at the drive's root names C:\NETMAIL and C:\OUT
// as its only NetMail and outbound directories.
bool StandardDirs(const TempDrive& d) {
  for (const std::string& name : d.List("")) {
    // The length test comes first because size() - 4 wraps round for shorter names, and compare
    // throws when its start is past the end.
    if (Upper(name).size() < 4 ||
        Upper(name).compare(Upper(name).size() - 4, 4, ".CFG") != 0 ||
        !std::filesystem::is_regular_file(d.Host(name)))
      continue;
    std::istringstream lines(d.Read(name));
    int netmail = 0, outbound = 0;
    for (std::string l; std::getline(lines, l);) {
      // getline splits at LF only, so the CR of a CR LF line has to go before the exact
      // comparisons below.
      if (!l.empty() && l.back() == '\r')
        l.pop_back();
      const std::string u = Upper(l);
      // An exact line adds 1 and any other spelling adds 2, so the total is 1 only for a single
      // exact line: one line in lower case gives 2, and so do two exact ones. A line with % in
      // front does not start with the keyword and adds nothing.
      if (u.rfind("NETMAIL", 0) == 0)
        netmail += l == "NETMAIL C:\\NETMAIL" ? 1 : 2;
      if (u.rfind("OUTBOUND", 0) == 0)
        outbound += l == "OUTBOUND C:\\OUT" ? 1 : 2;
    }
    if (netmail != 1 || outbound != 1)
      return false;
  }
  return true;
}

Case MakeCase(uint64_t number, const TempDrive& d) {
  // The multiplier is odd, so distinct numbers give distinct seeds modulo 2^64; the unsigned
  // product simply wraps. Number 0 gives seed 12345.
  Gen g(number * 0x9E3779B97F4A7C15ull + 12345);
  Case c;
  d.MakeDir("NETMAIL");
  d.MakeDir("OUT");
  d.MakeDir("FILES");
  d.Write("FILES/NEWS.ZIP", "zip");

  // The configuration file, under its default name or one given.
  std::vector<std::string> prefix;
  const std::string config = Config(g, d);
  // MY.CFG is named in the arguments, WK.CFG is written but not named, and NONE.CFG is named but
  // not written while the default file exists. The other seven values use the default name alone.
  switch (g.Below(10)) {
    case 0:
      d.Write("MY.CFG", config);
      prefix = {"MY.CFG"};
      break;
    case 1:
      d.Write("WK.CFG", config);
      break;
    case 2:
      prefix = {"NONE.CFG"};
      d.Write("DOVRAKE.CFG", config);
      break;
    default:
      d.Write("DOVRAKE.CFG", config);
  }

  // Flow files, with names of every kind.
  int flows = static_cast<int>(g.Below(5));
  for (int i = 0; i < flows; ++i) {
    std::string name;
    switch (g.Below(10)) {
      case 0:
        name = g.Pick(std::vector<std::string>{"123.CLO", "ABCDEFGHI.FLO", "X.HLO",
                                               ".HID.CLO", "00680038.CL",
                                               "00680038.CLO.BAK"});
        break;
      default:
        name = g.Pick(kNodes) + "." + std::string(1, "FCHDINX"[g.Below(7)]) + "LO";
    }
    if (g.Chance(20))
      name = g.MixCase(name);
    // The first file of a name stays. The test is by exact host name, so two names that differ
    // only in case can both be made.
    if (d.Exists("OUT/" + name))
      continue;
    if (g.Chance(3)) {
      d.MakeDir("OUT/" + name);
      continue;
    }
    d.Write("OUT/" + name, FlowFile(g));
    if (g.Chance(4))
      chmod(d.Host("OUT/" + name).c_str(), 0444);
  }
  if (g.Chance(8)) {
    // A busy flag of a live program (this test) or of a dead one.
    const std::string pid = g.Chance(50) ? std::to_string(getpid()) : "999999999";
    const std::string flag = "OUT/" + g.Pick(kNodes) + ".BSY";
    if (!d.Exists(flag))
      d.Write(flag, pid + "\r\n");
  }

  // Stored messages, of any length and kind.
  static const std::vector<std::string> msg_names = {
      "1.MSG", "5.MSG", "007.MSG", "$1F.MSG", "ABC.MSG", "12.msg", "32767.MSG", "99.MSG"};
  int msgs = static_cast<int>(g.Below(5));
  for (int i = 0; i < msgs; ++i) {
    const std::string name = "NETMAIL/" + g.Pick(msg_names);
    if (d.Exists(name))
      continue;
    // Case 0 is at most 189 bytes, one short of a full header; case 2 can fall on either side of
    // 190. Nine values in twelve build a message with a whole header.
    switch (g.Below(12)) {
      case 0:
        d.Write(name, g.Bytes(189));
        break;
      case 1:
        d.MakeDir(name);
        break;
      case 2:
        d.Write(name, g.Bytes(400));
        break;
      default: {
        // 104/56 is the node of the flow files named 00680038 above; the two draws together give
        // it to about 0.6 * 0.6 = 36% of these messages.
        const int net = g.Chance(60) ? 104 : 234;
        const int node = g.Chance(60) ? 56 : 48;
        const unsigned attr = g.Chance(30) ? 0x0599 : 0x0591;
        d.Write(name, Header(g, g.MixCase(g.Pick(kSubjects)), net, node, attr));
      }
    }
    if (g.Chance(8))
      chmod(d.Host(name).c_str(), 0444);
  }

  // Bundles for CLEANUP.
  if (g.Chance(40)) {
    for (const char* b : {"00680038.SU0", "00680038.MO1", "0068003a.we9", "00680038.SUA",
                          "00680038.SU"}) {
      if (g.Chance(50) && !d.Exists(std::string("OUT/") + b))
        d.Write(std::string("OUT/") + b, g.Chance(20) ? "" : g.Bytes(50) + "x");
    }
  }

  // The WITH text: a file, the console, a directory, or nothing.
  std::vector<std::string> with;
  if (g.Chance(50)) {
    switch (g.Below(5)) {
      case 0:
        with = {"WITH", "CON"};
        // Kept even when the command chosen below does not take the WITH words, so a run can get
        // input that its arguments do not mention.
        c.stdin_bytes = FlowFile(g) + (g.Chance(50) ? "\x1a\r\n" : "");
        break;
      case 1:
        d.MakeDir("DIR.TXT");
        with = {"with", "dir.txt"};
        break;
      case 2:
        with = {"WITH", "NONE.TXT"};
        break;
      case 3:
        with = {"WITH"};
        break;
      default:
        d.Write("NOTE.TXT", FlowFile(g));
        with = {g.MixCase("WITH"), "NOTE.TXT"};
    }
  }

  static const std::vector<std::string> addrs = {
      "1:104/56", "104/56", "1:234", "0:1/1", "2:280/5", "$2:$68/$38", "1:-1/-1"};
  std::vector<std::string> cmd;
  // The labels are weights out of 20: the conversion 8, BOMB 4, CLEANUP 3, SEND 2, and GET, POLL
  // and a lone word 1 each.
  switch (g.Below(20)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      break;  // the conversion
    case 8:
    case 9:
      cmd = {"SEND", g.Pick(addrs),
             g.Pick(std::vector<std::string>{"C:\\FILES\\NEWS.ZIP", "FILES\\NEWS.ZIP",
                                             "X.ZIP", "D:X.ZIP"})};
      break;
    case 10:
      cmd = {"GET", g.Pick(addrs), g.Printable(20)};
      break;
    case 11:
      cmd = {"POLL", g.Pick(addrs)};
      break;
    case 12:
    case 13:
    case 14:
    case 15:
      d.Write(g.Chance(90) ? "BOMB.LST" : "FILES/BOMB.LST", BombList(g));
      cmd = {"BOMB", g.Pick(std::vector<std::string>{"HUBS", "others", "NOBODY"}),
             g.Pick(std::vector<std::string>{"C:\\FILES\\NEWS.ZIP", "X.ZIP"})};
      break;
    case 16:
    case 17:
    case 18:
      cmd = {"CLEANUP"};
      break;
    default:
      cmd = {
          g.Pick(std::vector<std::string>{"?", "SEND", "BOMB", "POLL", "junk", "GET"})};
  }
  if (!cmd.empty() && g.Chance(30))
    cmd[0] = g.MixCase(cmd[0]);
  // Only commands that already have an argument take the WITH words; CLEANUP, a lone word and the
  // conversion do not.
  if (!cmd.empty() && cmd[0] != "?" && cmd.size() > 1)
    cmd.insert(cmd.end(), with.begin(), with.end());
  // Cuts after WITH was added and keeps at least the command word: five words become 1 to 5, and 4
  // leaves WITH without its file name.
  if (g.Chance(10) && !cmd.empty())
    cmd.resize(g.Below(static_cast<uint32_t>(cmd.size())) + 1);
  if (g.Chance(5))
    cmd.push_back(g.Printable(12));
  c.args = prefix;
  c.args.insert(c.args.end(), cmd.begin(), cmd.end());
  if (g.Chance(15))
    c.env.push_back({"DOVRAKE_NAME_CASE", "lower"});

  c.description = "args:";
  for (const std::string& a : c.args)
    c.description += " [" + a + "]";
  return c;
}

}  // namespace program_fuzz
