// The attach message writer end to end: the messages of the flow-file
// conversion and of POLL byte for byte, the stored files that the duplicate
// check cannot read, the guarantees of safe writing (no partial, no replaced
// and no temporary file left behind), and the end at number 32767. The
// writer's own rules, called in-process, are in
// msg_writer_in_process_test.cc.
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

class MsgWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeNode(d_, Crlf({"SYSOP joe sysop"})); }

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

// The scan goes in directory order and stops at the first match: a file too
// short for a header ends the run with error 100 when the scan reaches it; a
// file that cannot be opened is passed over.
TEST_F(MsgWriterTest, StoredFilesTheScanCannotRead) {
  const std::string match = StoredMsgBytes("Just POLLing around!", 104, 56);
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
       DuplicateLines("104/56", "Just POLLing around!") + FinishText(),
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
       DuplicateLines("104/56", "Just POLLing around!") + FinishText(),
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

// A message is never left half-written: when the WITH text cannot be read or
// the disk fills up, the run ends with the run-time error, and the NetMail
// directory holds neither a message file nor a temporary file. No line
// names the message that was not made.
TEST_F(MsgWriterTest, FailedWriteLeavesNothing) {
  d_.Write("NETMAIL/1.MSG", StoredMsgBytes("OTHER", 1, 1));
  d_.Write("X.ZIP", "zip");
  d_.MakeDir("NOTES");
  RunResult r = RunDovrake(d_, {"SEND", "104/56", "X.ZIP", "WITH", "NOTES"});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(AfterReading(r), Crlf({"Runtime error 005 at 3200:02C6."}));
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
  EXPECT_EQ(full.out.find("Creating"), std::string::npos) << full.out;
  EXPECT_EQ(NetMail(), std::vector<std::string>{"1.MSG"});
}

// Another program takes the message's name while the message is being
// written (here while the writer waits for its WITH text, a FIFO): the
// complete message goes to the next free number, which its "Creating" line
// names, and the other program's file is left as it is. When no number is
// left after it, nothing is written and no line names a message.
TEST_F(MsgWriterTest, NameTakenWhileWriting) {
  struct Case {
    std::string stored;  // the highest stored message
    int taken;           // made by the other program
    std::string console;
    std::vector<std::string> after;
  } cases[] = {
      {"1.MSG",
       2,
       Crlf({CreatingLine("NORMAL", 3, "104/56"), "Appending PIPE to NetMail Message.",
             ""}) +
           FinishText(),
       {"1.MSG", "2.MSG", "3.MSG"}},
      {"32766.MSG", 32767, kNoNumber, {"32766.MSG", "32767.MSG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    TempDrive d;
    MakeNode(d);
    d.Write("X.ZIP", "zip");
    d.Write("NETMAIL/" + c.stored, StoredMsgBytes("OTHER", 1, 1));
    const std::string fifo = d.Host("PIPE");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string other = StoredMsgBytes("THEIRS", 1, 1);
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
      EXPECT_EQ(m.body, "text\r" + kTearLine);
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
      {{"32767.MSG"}, poll, DuplicateLines("104/56", poll) + FinishText(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.back() + " " + c.subject);
    TempDrive d;
    MakeNode(d);
    for (const std::string& f : c.files) {
      if (f.back() == '/') {
        d.MakeDir("NETMAIL/" + f);
      } else {
        d.Write("NETMAIL/" + f, StoredMsgBytes(c.subject, 104, 56));
      }
    }
    RunResult r = RunDovrake(d, {"POLL", "104/56"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterBanner(MaskElapsed(r.out)), ReadingText("DOVRAKE.CFG") + c.console);
    EXPECT_EQ(d.List("NETMAIL").size(), c.files_after);
  }

  // In a run that reaches 32767, the message after it is not written, and
  // the flow file stays for a later run.
  d_.Write("NETMAIL/32766.MSG", StoredMsgBytes("OTHER", 1, 1));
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
