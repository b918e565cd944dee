// The ends of a run and what they clean up, and the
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
#include "platform/run/settings.h"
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
    InitPlatform(ReadSettings());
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
      SetStrictExitStatus(ReadSettings().strict_exit_status);
      raise(c.sig);
    });
    EXPECT_EQ(e.exit_code, c.exit_code);
  }
  unsetenv("DOVRAKE_EXIT_STATUS");
}
