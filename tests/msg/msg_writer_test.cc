// The attach message writer end to end: the messages of the flow-file
// conversion and of POLL and GET byte for byte, the numbering, the duplicate
// check with its reading rules, the WITH text lines, and the guarantees of
// safe writing (no partial, no replaced and no temporary file left behind).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "msg/msg_header.h"
#include "support/e2e.h"

namespace {

const std::string kTear = "\n\r--- via Dovrake v1.50\r";
const std::string kNoNumber =
    Crlf({"", "*** ERROR:  No free NetMail message number (32767 reached).", ""});

// Waits (up to a minute) until some process has the file at host_path open
// for reading only, as the run opens its WITH text; /proc lists the
// descriptors, and a read-only one shows no write permission.
void WaitUntilOpenedForReading(const std::string& host_path) {
  for (int tries = 0; tries < 60000; ++tries) {
    DIR* procs = opendir("/proc");
    if (procs == nullptr)
      return;
    bool found = false;
    while (dirent* p = readdir(procs)) {
      if (p->d_name[0] < '0' || p->d_name[0] > '9')
        continue;
      const std::string fd_dir = std::string("/proc/") + p->d_name + "/fd";
      DIR* fds = opendir(fd_dir.c_str());
      if (fds == nullptr)
        continue;
      while (dirent* f = readdir(fds)) {
        char target[4096];
        const std::string link = fd_dir + "/" + f->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        struct stat st;
        if (n > 0 && host_path == std::string(target, static_cast<std::size_t>(n)) &&
            lstat(link.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0) {
          found = true;
        }
      }
      closedir(fds);
    }
    closedir(procs);
    if (found)
      return;
    usleep(1000);
  }
}

// The bytes of a stored message for the NetMail directory. subject_field is
// the whole Subject field as far as given; the rest of it is NUL.
std::string StoredBytes(const std::string& subject_field, int net, int node,
                        const std::string& body = "") {
  MsgHeader h;
  ClearMsgHeader(&h);
  StoreHeaderText(h.FromUserName, sizeof h.FromUserName, Text("Someone"));
  StoreHeaderText(h.ToUserName, sizeof h.ToUserName, Text("SysOp"));
  for (std::size_t i = 0; i < subject_field.size() && i < sizeof h.Subject; ++i) {
    h.Subject[i] = subject_field[i];
  }
  h.DestNet = static_cast<int16_t>(net);
  h.DestNode = static_cast<int16_t>(node);
  h.Attribute = 0x0591;
  unsigned char bytes[kMsgHeaderSize];
  MsgHeaderToBytes(h, bytes);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes) + body;
}

std::string CreatingLine(std::string_view word, int number, std::string_view net_node) {
  return "Creating " + std::string(word) + " MSG attach file " + std::to_string(number) +
         ".MSG for (" + std::string(net_node) + ")";
}

std::string Duplicate(std::string_view net_node, std::string_view subject) {
  return Crlf({"", "NetMail message already exists for (" + std::string(net_node) + ")",
               "with " + std::string(subject) + " in the subject line.", ""});
}

class MsgWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeNode(d_, Crlf({"SYSOP joe sysop"})); }

  // The console after the banner and the announcement of DOVRAKE.CFG.
  std::string Console(const RunResult& r) {
    std::string head = BannerText() + ReadingText("DOVRAKE.CFG");
    std::string out = MaskElapsed(r.out);
    EXPECT_EQ(out.substr(0, head.size()), head);
    return out.substr(std::min(head.size(), out.size()));
  }
  StoredMsg Msg(const std::string& name) {
    StoredMsg m;
    EXPECT_TRUE(ParseStoredMsg(d_.Read("NETMAIL/" + name), &m)) << name;
    return m;
  }
  std::vector<std::string> NetMail() { return d_.List("NETMAIL"); }

  TempDrive d_;
};

// Every message kind the conversion and POLL make: the "Creating" line with
// its flavour word, every header field, and every body byte.
TEST_F(MsgWriterTest, MessageKindsByteForByte) {
  struct Case {
    std::string flow_name;  // empty: run POLL instead
    std::string flow_line;
    std::string word;
    unsigned attribute;
    std::string subject;
    std::string body;
  } cases[] = {
      {"00680038.CLO", "#C:\\OUT\\00680038.SU0", "CRASH", 0x0593, "C:\\OUT\\00680038.SU0",
       "\x01"
       "FLAGS TFS\r"},
      {"00680038.HLO", "^C:\\OUT\\A.ZIP", "HOLD", 0x0791, "C:\\OUT\\A.ZIP",
       "\x01"
       "FLAGS KFS\r"},
      {"00680038.DLO", "C:\\OUT\\A.ZIP", "DIRECT", 0x0591, "C:\\OUT\\A.ZIP", ""},
      {"00680038.ILO", "C:\\OUT\\A.ZIP", "IMMEDIATE", 0x0591, "C:\\OUT\\A.ZIP", ""},
      {"00680038.FLO", "C:\\OUT\\A.ZIP", "NORMAL", 0x0591, "C:\\OUT\\A.ZIP", ""},
      {"", "", "NORMAL", 0x0581, "Just POLLing around!", ""},
  };
  const std::regex date_form(
      "\\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
      "\\d\\d  ([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flow_name.empty() ? "POLL" : c.flow_name);
    TempDrive d;
    MakeNode(d);
    std::vector<std::string> args;
    if (c.flow_name.empty()) {
      args = {"POLL", "104/56"};
    } else {
      d.Write("OUT/" + c.flow_name, Crlf({c.flow_line}));
    }
    RunResult r = RunDovrake(d, args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("\r\n" + CreatingLine(c.word, 1, "104/56") + "\r\n"),
              std::string::npos)
        << r.out;
    ASSERT_EQ(d.List("NETMAIL"), std::vector<std::string>{"1.MSG"});
    StoredMsg m;
    ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/1.MSG"), &m));
    EXPECT_EQ(m.raw.substr(0, 36), "ARCmail" + std::string(29, '\0'));
    EXPECT_EQ(m.raw.substr(36, 36), "SysOp" + std::string(31, '\0'));
    EXPECT_EQ(m.raw.substr(72, 72), c.subject + std::string(72 - c.subject.size(), '\0'));
    EXPECT_TRUE(std::regex_match(m.date, date_form)) << m.date;
    EXPECT_EQ(m.raw[163], '\0');
    EXPECT_EQ(m.dest_net, 104);
    EXPECT_EQ(m.dest_node, 56);
    EXPECT_EQ(m.orig_net, 280);
    EXPECT_EQ(m.orig_node, 1);
    EXPECT_EQ(m.attribute, c.attribute);
    EXPECT_EQ(m.fill, std::string(8, '\0'));
    EXPECT_EQ(m.times_read + m.cost + m.reply_to + m.next_reply, 0);
    EXPECT_EQ(m.body, c.body);
  }
}

// The first number is one more than the highest number among the ordinary
// *.MSG files; a taken number (here a directory) is passed by.
TEST_F(MsgWriterTest, Numbering) {
  struct Case {
    std::vector<std::string> files;  // ending in "/": a directory
    int expected;
  } cases[] = {
      {{}, 1},
      {{"1.MSG", "2.MSG", "10.MSG"}, 11},
      {{"1.MSG", "5.MSG"}, 6},
      {{"007.MSG"}, 8},
      {{"$1F.MSG"}, 32},
      {{"ABC.MSG", "3.MSG"}, 4},
      {{"-5.MSG"}, 1},
      {{"12.msg"}, 13},
      {{"3.MSG", "99.MSG/"}, 4},
      {{".99.MSG", "3.MSG"}, 4},
      {{"4.TXT", "3.MSG"}, 4},
      // 99.MSG is no message but its name is taken: 100.MSG is made.
      {{"98.MSG", "99.MSG/"}, 100},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& f : c.files)
      trace += f + " ";
    SCOPED_TRACE(trace);
    TempDrive d;
    MakeNode(d);
    for (const std::string& f : c.files) {
      if (f.back() == '/') {
        d.MakeDir("NETMAIL/" + f);
      } else {
        d.Write("NETMAIL/" + f, StoredBytes("OTHER", 1, 1));
      }
    }
    RunResult r = RunDovrake(d, {"POLL", "104/56"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)),
              ReadingText("DOVRAKE.CFG") +
                  Crlf({CreatingLine("NORMAL", c.expected, "104/56")}) + FinishText());
    EXPECT_TRUE(d.Exists("NETMAIL/" + std::to_string(c.expected) + ".MSG"));
  }
}

// Within a run the numbers follow each other; a duplicate uses up none.
TEST_F(MsgWriterTest, DuplicateInTheSameRunUsesNoNumber) {
  d_.Write("NETMAIL/7.MSG", StoredBytes("OTHER", 1, 1));
  d_.Write("OUT/00680038.FLO", Crlf({"C:\\A.ZIP", "C:\\A.ZIP", "C:\\B.ZIP"}));
  RunResult r = RunDovrake(d_, {});
  EXPECT_EQ(r.exit_code, 0);
  std::string expected = Crlf({CreatingLine("NORMAL", 8, "104/56")}) +
                         Duplicate("104/56", "C:\\A.ZIP") +
                         Crlf({CreatingLine("NORMAL", 9, "104/56")});
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  EXPECT_EQ(NetMail(), (std::vector<std::string>{"7.MSG", "8.MSG", "9.MSG"}));
  EXPECT_EQ(Msg("9.MSG").subject, "C:\\B.ZIP");
}

// Subject (up to its first NUL), DestNet and DestNode decide, and the zone
// and point of the stored message's INTL and TOPT kludges at the start of its
// text: without them it is for the node itself in the own zone (2).
TEST_F(MsgWriterTest, DuplicateRules) {
  const std::string crashmail_kludges =
      "\x01INTL 3:104/56 2:280/9\r\x01MSGID: 2:280/9 2cd95000\r\x01TOPT 7\r";
  struct Case {
    std::string stored_subject;  // the Subject field's bytes
    int net, node;
    std::string stored_body;
    std::vector<std::string> args;
    bool duplicate;
  } cases[] = {
      {"FILE.ZIP", 104, 56, "text\r", {"GET", "104/56", "FILE.ZIP"}, true},
      {"FILE.ZIP", 104, 56, "text\r", {"GET", "3:104/56", "FILE.ZIP"}, false},
      {"FILE.ZIP", 104, 56, "text\r", {"GET", "104/56.7", "FILE.ZIP"}, false},
      {"FILE.ZIP", 104, 56, "text\r", {"GET", "104/56.0", "FILE.ZIP"}, true},
      {"FILE.ZIP",
       104,
       56,
       "\x01INTL 3:104/56 2:280/1\rtext\r",
       {"GET", "3:104/56", "FILE.ZIP"},
       true},
      {"FILE.ZIP",
       104,
       56,
       "\x01INTL 3:104/56 2:280/1\r",
       {"GET", "104/56", "FILE.ZIP"},
       false},
      {"FILE.ZIP",
       104,
       56,
       "\x01INTL 2:104/56 2:280/1\r",
       {"GET", "104/56", "FILE.ZIP"},
       true},
      {"FILE.ZIP", 104, 56, "\x01TOPT 7\r", {"GET", "104/56.7", "FILE.ZIP"}, true},
      {"FILE.ZIP", 104, 56, "\x01TOPT 7\r", {"GET", "104/56.8", "FILE.ZIP"}, false},
      {"FILE.ZIP", 104, 56, "\x01TOPT 7\r", {"GET", "104/56", "FILE.ZIP"}, false},
      {"FILE.ZIP", 104, 56, crashmail_kludges, {"GET", "3:104/56.7", "FILE.ZIP"}, true},
      {"FILE.ZIP", 104, 56, crashmail_kludges, {"GET", "3:104/56", "FILE.ZIP"}, false},
      // An old message: the flag kludge without its CR, then the end.
      {"FILE.ZIP",
       104,
       56,
       "\x01"
       "FLAGS TFS",
       {"GET", "104/56", "FILE.ZIP"},
       true},
      // Kludge lines count only at the start of the text.
      {"FILE.ZIP",
       104,
       56,
       "text\r\x01INTL 3:104/56 2:280/1\r",
       {"GET", "104/56", "FILE.ZIP"},
       true},
      {"FILE.ZIP",
       104,
       56,
       "\x01INTL 3:104/56 2:280/1\r",
       {"GET", "104/56", "file.zip"},
       false},
      // Bytes that another program left behind the subject's NUL do not count.
      {std::string("FILE.ZIP\0junk", 13),
       104,
       56,
       "",
       {"GET", "104/56", "FILE.ZIP"},
       true},
      {"FILE.ZIP", 105, 56, "", {"GET", "104/56", "FILE.ZIP"}, false},
      {"FILE.ZIP", 104, 57, "", {"GET", "104/56", "FILE.ZIP"}, false},
      {"FILE.ZIP", 32767, 32767, "", {"GET", "32767/32767", "FILE.ZIP"}, true},
      // The sender, the attribute and the rest of the text play no part.
      {"Just POLLing around!", 104, 56, "text\r", {"POLL", "104/56"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + (c.args.size() > 2 ? c.args[2] : "") + " stored " +
                 c.stored_body);
    TempDrive d;
    MakeNode(d);
    d.Write("NETMAIL/1.MSG", StoredBytes(c.stored_subject, c.net, c.node, c.stored_body));
    RunResult r = RunDovrake(d, c.args);
    EXPECT_EQ(r.exit_code, 0);
    std::string net_node = c.net == 32767 ? "32767/32767" : "104/56";
    std::string subject = c.args.size() > 2 ? c.args[2] : "Just POLLing around!";
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)),
              ReadingText("DOVRAKE.CFG") +
                  (c.duplicate ? Duplicate(net_node, subject)
                               : Crlf({CreatingLine("NORMAL", 2, net_node)})) +
                  FinishText());
    EXPECT_EQ(d.List("NETMAIL").size(), c.duplicate ? 1u : 2u);
  }
}

// Several stored messages share a subject, net and node in different zones:
// each zone finds its own, and a message written in the run counts at once.
TEST_F(MsgWriterTest, DuplicateAmongMessagesOfOneNodeInSeveralZones) {
  const std::string subject = "C:\\FILES\\NEWS.ZIP";
  d_.Write("FILES/NEWS.ZIP", "zip");
  d_.Write("NETMAIL/1.MSG", StoredBytes(subject, 104, 56, "\x01INTL 1:104/56 2:280/1\r"));
  d_.Write("NETMAIL/2.MSG", StoredBytes(subject, 104, 56, "\x01INTL 3:104/56 2:280/1\r"));
  d_.Write("BOMB.LST", Crlf({"BOMB_TAG ALL", "3:104/56", "4:104/56", "1:104/56",
                             "4:104/56", "104/56"}));
  RunResult r = RunDovrake(d_, {"BOMB", "ALL", subject});
  EXPECT_EQ(Console(r), Crlf({"Reading BOMB.LST...", ""}) + Duplicate("104/56", subject) +
                            Crlf({CreatingLine("NORMAL", 3, "104/56")}) +
                            Duplicate("104/56", subject) + Duplicate("104/56", subject) +
                            Crlf({CreatingLine("NORMAL", 4, "104/56")}) + FinishText());
  EXPECT_EQ(Msg("3.MSG").body.substr(0, 23), "\x01INTL 4:104/56 2:280/1\r");
}

// A subject is stored as its first 71 bytes and a NUL; the duplicate lines
// print it in full.
TEST_F(MsgWriterTest, LongSubjectIsCutButPrintedInFull) {
  std::string name(100, 'N');
  ASSERT_EQ(RunDovrake(d_, {"GET", "104/56", name}).exit_code, 0);
  EXPECT_EQ(Msg("1.MSG").raw.substr(72, 72), std::string(71, 'N') + '\0');
  RunResult again = RunDovrake(d_, {"GET", "104/56", name});
  EXPECT_EQ(Console(again), Duplicate("104/56", name) + FinishText());
  EXPECT_EQ(NetMail(), std::vector<std::string>{"1.MSG"});
}

// The scan goes in directory order and stops at the first match: a file too
// short for a header ends the run with error 100 when the scan reaches it; a
// file that cannot be opened is passed over.
TEST_F(MsgWriterTest, StoredFilesTheScanCannotRead) {
  const std::string match = StoredBytes("Just POLLing around!", 104, 56);
  const std::string short_file(100, 'x');
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    std::string read_only;  // a file made read-only
    std::string console;
    int exit_code;
    std::size_t files_after;
  } cases[] = {
      {{{"5.MSG", short_file}}, "", "Runtime error 100 at 3200:01A4.\r\n", 100, 1},
      // "10.MSG" sorts before "5.MSG": the match ends the scan first.
      {{{"10.MSG", match}, {"5.MSG", short_file}},
       "",
       Duplicate("104/56", "Just POLLing around!") + FinishText(),
       0,
       2},
      {{{"5.MSG", match}, {"10.MSG", short_file}},
       "",
       "Runtime error 100 at 3200:01A4.\r\n",
       100,
       2},
      {{{"3.MSG", match}},
       "3.MSG",
       Crlf({CreatingLine("NORMAL", 4, "104/56")}) + FinishText(),
       0,
       2},
      // A short file that cannot be opened either is passed over too.
      {{{"5.MSG", short_file}},
       "5.MSG",
       Crlf({CreatingLine("NORMAL", 6, "104/56")}) + FinishText(),
       0,
       2},
      // Passing over a read-only match goes on to the next file that holds
      // the same key, or to the short file behind it.
      {{{"10.MSG", match}, {"5.MSG", match}},
       "10.MSG",
       Duplicate("104/56", "Just POLLing around!") + FinishText(),
       0,
       2},
      {{{"10.MSG", match}, {"5.MSG", short_file}},
       "10.MSG",
       "Runtime error 100 at 3200:01A4.\r\n",
       100,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front().first);
    TempDrive d;
    MakeNode(d);
    for (const auto& [name, bytes] : c.files)
      d.Write("NETMAIL/" + name, bytes);
    if (!c.read_only.empty())
      chmod(d.Host("NETMAIL/" + c.read_only).c_str(), 0444);
    RunResult r = RunDovrake(d, {"POLL", "104/56"});
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)), ReadingText("DOVRAKE.CFG") + c.console);
    EXPECT_EQ(d.List("NETMAIL").size(), c.files_after);
  }
}

// The lines of a WITH text: each at most 255 characters and a CR.
TEST_F(MsgWriterTest, WithTextLines) {
  const std::string l255(255, 'a');
  const std::string l300(300, 'b');
  struct Case {
    std::string text;
    std::string body;  // before the tear line
  } cases[] = {
      {"Hello\r\nBye\r\n", "Hello\rBye\r"},
      {l255 + "\r\n", l255 + "\r"},
      {l300 + "\r\nnext\r\n", l300.substr(0, 255) + "\rnext\r"},
      {"", ""},
      {"\r\n\r\n", "\r\r"},
      // A lone LF is a character of the line; the last line needs no CR.
      {"a\nb\r\nlast", "a\nb\rlast\r"},
      // Ctrl-Z ends the text.
      {"one\r\n\x1atwo\r\n", "one\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    TempDrive d;
    MakeNode(d);
    d.Write("X.ZIP", "zip");
    d.Write("NOTE.TXT", c.text);
    ASSERT_EQ(RunDovrake(d, {"SEND", "104/56", "X.ZIP", "WITH", "NOTE.TXT"}).exit_code,
              0);
    StoredMsg m;
    ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/1.MSG"), &m));
    EXPECT_EQ(m.body, c.body + kTear);
  }
}

// A message is never left half-written: when the WITH text cannot be read or
// the disk fills up, the run ends with the run-time error, and the NetMail
// directory holds neither a message file nor a temporary file.
TEST_F(MsgWriterTest, FailedWriteLeavesNothing) {
  d_.Write("NETMAIL/1.MSG", StoredBytes("OTHER", 1, 1));
  d_.Write("X.ZIP", "zip");
  d_.MakeDir("NOTES");
  RunResult r = RunDovrake(d_, {"SEND", "104/56", "X.ZIP", "WITH", "NOTES"});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(Console(r), Crlf({CreatingLine("NORMAL", 2, "104/56"),
                              "Appending NOTES to NetMail Message.", "",
                              "Runtime error 005 at 3200:02C6."}));
  EXPECT_EQ(NetMail(), std::vector<std::string>{"1.MSG"});

  // A file size limit of 512 bytes stands for a full disk; the signal that
  // the limit raises is ignored, as it would be for a full disk.
  std::string big;
  for (int i = 0; i < 20; ++i)
    big += std::string(100, 'x') + "\r\n";
  d_.Write("BIG.TXT", big);
  d_.Write("limited.sh", "#!/bin/sh\ntrap '' XFSZ\nulimit -f 1\nexec \"" +
                             std::string(DOVRAKE_BINARY) + "\" \"$@\"\n");
  chmod(d_.Host("limited.sh").c_str(), 0755);
  RunOptions limited;
  limited.binary = d_.Host("limited.sh");
  RunResult full =
      RunDovrake(d_, {"SEND", "104/56", "X.ZIP", "WITH", "BIG.TXT"}, limited);
  EXPECT_EQ(full.exit_code, 101);
  EXPECT_NE(full.out.find("Runtime error 101 at "), std::string::npos) << full.out;
  EXPECT_EQ(NetMail(), std::vector<std::string>{"1.MSG"});
}

// Another program takes the message's name while the message is being
// written (here while the writer waits for its WITH text, a FIFO): the
// complete message goes to the next free number, named by a new "Creating"
// line, and the other program's file is left as it is. When no number is left
// after it, nothing is written.
TEST_F(MsgWriterTest, NameTakenWhileWriting) {
  struct Case {
    std::string stored;  // the highest stored message
    int taken;           // made by the other program
    std::string console;
    std::vector<std::string> after;
  } cases[] = {
      {"1.MSG",
       2,
       Crlf({CreatingLine("NORMAL", 2, "104/56"), "Appending PIPE to NetMail Message.",
             "", CreatingLine("NORMAL", 3, "104/56")}) +
           FinishText(),
       {"1.MSG", "2.MSG", "3.MSG"}},
      {"32766.MSG",
       32767,
       Crlf({CreatingLine("NORMAL", 32767, "104/56"),
             "Appending PIPE to NetMail Message.", ""}) +
           kNoNumber,
       {"32766.MSG", "32767.MSG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    TempDrive d;
    MakeNode(d);
    d.Write("X.ZIP", "zip");
    d.Write("NETMAIL/" + c.stored, StoredBytes("OTHER", 1, 1));
    const std::string fifo = d.Host("PIPE");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string other = StoredBytes("THEIRS", 1, 1);
    // Held open for writing from the start, so the run's reads wait for the
    // text instead of meeting the end of a FIFO that nobody has opened yet.
    const int text_end = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(text_end, 0);
    std::thread other_program([&] {
      // Once the run has the text open for reading, it has chosen its
      // number: the other program takes that name, then the text arrives.
      WaitUntilOpenedForReading(fifo);
      d.Write("NETMAIL/" + std::to_string(c.taken) + ".MSG", other);
      const char text[] = "text\r\n";
      (void)!write(text_end, text, sizeof text - 1);
      close(text_end);
    });
    RunResult r = RunDovrake(d, {"SEND", "104/56", "X.ZIP", "WITH", "PIPE"});
    other_program.join();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)), ReadingText("DOVRAKE.CFG") + c.console);
    EXPECT_EQ(d.List("NETMAIL"), c.after);
    EXPECT_EQ(d.Read("NETMAIL/" + std::to_string(c.taken) + ".MSG"), other);
    if (c.after.size() == 3) {
      StoredMsg m;
      ASSERT_TRUE(ParseStoredMsg(d.Read("NETMAIL/3.MSG"), &m));
      EXPECT_EQ(m.body, "text\r" + kTear);
    }
  }
}

// No number above 32767 is made: the run stops before anything is written.
TEST_F(MsgWriterTest, NoNumberAbove32767) {
  const std::string poll = "Just POLLing around!";
  struct Case {
    std::vector<std::string> files;  // ending in "/": a directory
    std::string subject;             // of the stored files
    std::string console;
    std::size_t files_after;
  } cases[] = {
      {{"32766.MSG"},
       "OTHER",
       Crlf({CreatingLine("NORMAL", 32767, "104/56")}) + FinishText(),
       2},
      {{"32767.MSG"}, "OTHER", kNoNumber, 1},
      {{"32766.MSG", "32767.MSG/"}, "OTHER", kNoNumber, 2},
      // A duplicate needs no number.
      {{"32767.MSG"}, poll, Duplicate("104/56", poll) + FinishText(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.back() + " " + c.subject);
    TempDrive d;
    MakeNode(d);
    for (const std::string& f : c.files) {
      if (f.back() == '/') {
        d.MakeDir("NETMAIL/" + f);
      } else {
        d.Write("NETMAIL/" + f, StoredBytes(c.subject, 104, 56));
      }
    }
    RunResult r = RunDovrake(d, {"POLL", "104/56"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)), ReadingText("DOVRAKE.CFG") + c.console);
    EXPECT_EQ(d.List("NETMAIL").size(), c.files_after);
  }

  // In a run that reaches 32767, the message after it is not written, and
  // the flow file stays for a later run.
  d_.Write("NETMAIL/32766.MSG", StoredBytes("OTHER", 1, 1));
  d_.Write("OUT/00680038.FLO", Crlf({"C:\\A.ZIP", "C:\\B.ZIP"}));
  RunResult r = RunDovrake(d_, {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find(Crlf({CreatingLine("NORMAL", 32767, "104/56")}) + kNoNumber),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - kNoNumber.size()), kNoNumber);
  EXPECT_EQ(NetMail(), (std::vector<std::string>{"32766.MSG", "32767.MSG"}));
  EXPECT_TRUE(d_.Exists("OUT/00680038.FLO"));
}

}  // namespace
