// The command tail, the ends of a run and what they clean up, and the
// run-time error report. Ends of runs are watched in a child process.
#include "platform/run/run_control.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/files/new_file.h"
#include "platform/run/console.h"
#include "platform/run/exit_status.h"
#include "platform/run/run_error.h"
#include "support/platform_fixture.h"

namespace {

struct Ended {
  std::string out;
  int exit_code = -1;
};

// Runs body in a child with standard output captured; body must end the run.
Ended RunChild(const std::function<void()>& body) {
  int p[2];
  EXPECT_EQ(pipe(p), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(p[1], 1);
    close(p[0]);
    char arg0[] = "dovrake";
    char* argv[] = {arg0, nullptr};
    InitPlatform(1, argv);
    body();
    _exit(77);
  }
  close(p[1]);
  Ended e;
  char buf[512];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0)
    e.out.append(buf, static_cast<std::size_t>(n));
  close(p[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status))
    e.exit_code = WEXITSTATUS(status);
  return e;
}

}  // namespace

using RunControlTest = PlatformTest;

// The host arguments are joined with one blank and split again the DOS way:
// at blanks and control characters, with no quoting.
TEST_F(RunControlTest, CommandTail) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> params;
  } cases[] = {
      {{}, {}},
      {{"SEND", "104/56"}, {"SEND", "104/56"}},
      {{"two words", "\"q"}, {"two", "words", "\"q"}},
      {{"a\tb", "", "  c  "}, {"a", "b", "c"}},
      {{"x\x01y"}, {"x", "y"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = {"dovrake"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
      argv.push_back(s.data());
    argv.push_back(nullptr);
    InitPlatform(static_cast<int>(storage.size()), argv.data());
    std::vector<std::string> got;
    for (int i = 1; i <= ParamCount(); ++i)
      got.emplace_back(ParamStr(i).view());
    EXPECT_EQ(got, c.params);
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
  }
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM})
    signal(sig, SIG_DFL);
}

TEST_F(RunControlTest, RuntimeErrorReport) {
  struct Case {
    int code;
    uint32_t site;
    std::string line;
  } cases[] = {
      {3, CodeSite(0x12AB, 0x000F), "Runtime error 003 at 12AB:000F.\r\n"},
      {103, CodeSite(0, 0xBEEF), "Runtime error 103 at 0000:BEEF.\r\n"},
  };
  for (const Case& c : cases) {
    Ended e = RunChild([&] {
      WriteLine("before");
      RunError(c.code, c.site);
    });
    EXPECT_EQ(e.out, "before\r\n" + c.line);
    EXPECT_EQ(e.exit_code, c.code);
  }
}

// Every end of the run removes the busy flags it still owns and the temporary
// files not committed; KeepOnExit, by any spelling of the name, takes a flag
// off the list.
TEST_F(RunControlTest, EndsRemoveRegisteredFiles) {
  struct Case {
    const char* how;
    int exit_code;
    int sig;
  } cases[] = {
      {"EndRun", 0, 0},          {"RunError", 5, 0},        {"SIGTERM", 255, SIGTERM},
      {"SIGINT", 255, SIGINT},   {"SIGHUP", 255, SIGHUP},   {"SIGQUIT", 255, SIGQUIT},
      {"SIGUSR1", 255, SIGUSR1}, {"SIGUSR2", 255, SIGUSR2}, {"SIGALRM", 255, SIGALRM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    d_.MakeDir("OUT");
    unlink(d_.Host("OUT/KEPT.BSY").c_str());
    std::string how = c.how;
    Ended e = RunChild([&] {
      for (const char* flag : {"C:\\OUT\\1.BSY", "C:\\OUT\\KEPT.BSY"}) {
        NewFile nf;
        if (NewFileBegin(Text("C:\\OUT"), &nf) != 0 ||
            NewFileCommitErasedOnExit(&nf, Text(flag)) != 0)
          _exit(71);
      }
      KeepOnExit(Text("C:\\OUT\\kept.bsy"));
      NewFile nf;
      if (NewFileBegin(Text("C:\\OUT"), &nf) != 0)
        _exit(70);
      if (how == "EndRun")
        EndRun(0);
      if (how == "RunError")
        RunError(5, 0);
      raise(c.sig);
    });
    EXPECT_EQ(e.exit_code, c.exit_code);
    EXPECT_EQ(d_.List("OUT"), std::vector<std::string>{"KEPT.BSY"});
  }
}

// A break exits with 255, or with 128 + the signal under the strict setting,
// read when the platform starts.
TEST_F(RunControlTest, BreakStatusPlainAndStrict) {
  struct Case {
    const char* setting;
    int sig;
    int exit_code;
  } cases[] = {{nullptr, SIGINT, 255},
               {nullptr, SIGTERM, 255},
               {"strict", SIGINT, 128 + SIGINT},
               {"strict", SIGTERM, 128 + SIGTERM},
               {nullptr, SIGHUP, 255},
               {"strict", SIGHUP, 128 + SIGHUP},
               {"strict", SIGALRM, 128 + SIGALRM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    Ended e = RunChild([&] {
      if (c.setting != nullptr)
        setenv("DOVRAKE_EXIT_STATUS", c.setting, 1);
      ReadExitStatusSetting();
      raise(c.sig);
    });
    EXPECT_EQ(e.exit_code, c.exit_code);
  }
  unsetenv("DOVRAKE_EXIT_STATUS");
}
