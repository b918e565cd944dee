// How the cost of writing one message depends on the size of the NetMail
// directory.
//
// For each directory size N the benchmark fills a temporary drive's NetMail
// directory with N stored messages (distinct subjects, written directly on
// the host), then writes M new messages through WriteAttachMsg in this process, as the
// flow-file conversion does for M lines, and reports the time per message.
// The first message pays for reading the N stored headers once; it is shown
// apart. Each size runs in a child process of its own, so that every run
// starts as a fresh program would.
//
// Usage: msg_writer_bench [M [N...]]   (defaults: 10000 and 1000 10000 20000)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "msg/msg_header.h"
#include "msg/msg_writer.h"
#include "platform/run/run_control.h"
#include "platform/run/settings.h"
#include "text/text_utils.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void WriteStoredMessages(const fs::path& dir, int n) {
  for (int i = 1; i <= n; ++i) {
    MsgHeader h;
    ClearMsgHeader(&h);
    std::string subject = "C:\\FILES\\STORED" + std::to_string(i) + ".ZIP";
    StoreHeaderText(h.FromUserName, sizeof h.FromUserName, Text("ARCmail"));
    StoreHeaderText(h.ToUserName, sizeof h.ToUserName, Text("SysOp"));
    StoreHeaderText(h.Subject, sizeof h.Subject, Text(subject));
    StoreHeaderText(h.DateTime, sizeof h.DateTime, Text("05 Mar 91  14:07:09"));
    h.DestNet = 104;
    h.DestNode = static_cast<int16_t>(i % 500);
    h.Attribute = 0x0591;
    unsigned char bytes[kMsgHeaderSize];
    MsgHeaderToBytes(h, bytes);
    std::string name = (dir / (std::to_string(i) + ".MSG")).string();
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) {
      std::perror(name.c_str());
      std::exit(2);
    }
    close(fd);
  }
}

// The child: one directory size, results on standard error.
[[noreturn]] void RunOne(const fs::path& root, int stored, int written) {
  fs::create_directories(root / "NETMAIL");
  WriteStoredMessages(root / "NETMAIL", stored);
  setenv("DOVRAKE_DRIVE_C", root.c_str(), 1);

  // The writer's console lines would drown the figures.
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);

  InitPlatform(ReadSettings());
  NodeAddress own;
  own.Zone = 2;
  own.Net = 280;
  own.Node = 1;
  OutgoingMsg msg;
  msg.FlavourLetter = 'C';
  msg.FlagsKludge = Text("TFS");
  msg.FromName = Text(kMailerName);
  msg.ToName = Text("SysOp");
  msg.AttributeBase = kMsgFileAttached | kMsgBit10 | kMsgCrash;
  msg.Dest.Zone = 2;
  msg.Dest.Net = 104;

  MsgWriter writer;
  Clock::time_point t0 = Clock::now();
  MsgWriterOpen(Text("C:\\NETMAIL"), own, MsgOptions(), CommitMode::kImmediate, &writer);
  Clock::time_point t1 = Clock::now();
  Clock::time_point first_done = t1;
  for (int i = 1; i <= written; ++i) {
    msg.Dest.Node = static_cast<int16_t>(i % 500);
    msg.Subject = Text("C:\\OUT\\NEW");
    msg.Subject.Append(IntToStr(i).view());
    msg.Subject.Append(".SU0");
    WriteAttachMsg(msg, &writer);
    if (i == 1)
      first_done = Clock::now();
  }
  Clock::time_point t2 = Clock::now();

  int made = static_cast<int>(writer.NextNumber) - 1 - stored;
  double rest = written > 1 ? Seconds(t2 - first_done) / (written - 1) : 0.0;
  std::fprintf(stderr, "%8d %8d %12.3f %14.3f %14.1f\n", stored, made,
               Seconds(t1 - t0) * 1e3, Seconds(first_done - t1) * 1e3, rest * 1e6);
  std::fflush(stderr);
  _exit(made == written ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  int written = argc > 1 ? std::atoi(argv[1]) : 10000;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i)
    sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty())
    sizes = {1000, 10000, 20000};

  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/dovrake-bench-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  fs::path base(buf.data());

  std::fprintf(stderr, "%8s %8s %12s %14s %14s\n", "stored", "written", "number ms",
               "first msg ms", "per msg us");
  int status_all = 0;
  for (int stored : sizes) {
    fs::path root = base / std::to_string(stored);
    pid_t pid = fork();
    if (pid == 0)
      RunOne(root, stored, written);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "run with %d stored messages failed (status %d)\n", stored,
                   status);
      status_all = 1;
    }
    fs::remove_all(root);
  }
  fs::remove_all(base);
  return status_all;
}
