// The line on standard error that follows a run-time error report, for a
// host call failed at a chosen point: what failed, on which DOS and host
// path, and the reason, whether the host gave it or the layer refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/sweep_cases.h"
#include "support/traced.h"

namespace {

struct ReasonCase {
  const char* what;
  const char* scenario;  // a run of sweep::Scenarios()
  const char* path;      // below the drive's root: the calls counted
  const char* call;
  const char* action;
  const char* when;
  const char* line;  // after "dovrake: "; ROOT for the drive's root
};

std::string Rooted(std::string s, const std::string& root) {
  for (std::size_t at; (at = s.find("ROOT")) != std::string::npos;)
    s.replace(at, 4, root);
  return s;
}

TEST(HostReason, AFailedCallIsToldWithWhatFailedAndWhy) {
  if (!StraceUsable())
    GTEST_SKIP() << "strace cannot trace here";
  const ReasonCase cases[] = {
      {"a stored message that cannot be read", "cleanup", "NETMAIL/1.MSG", "read",
       "error=EIO", "1",
       "read C:\\NETMAIL\\1.MSG (ROOT/NETMAIL/1.MSG): Input/output error"},
      {"a stored message that ends early", "cleanup", "NETMAIL/1.MSG", "read", "retval=0",
       "1",
       "read C:\\NETMAIL\\1.MSG (ROOT/NETMAIL/1.MSG): fewer bytes read than asked (the "
       "file ends early)"},
      {"a bundle that cannot be cut", "cleanup", "OUT/00680038.MO1", "ftruncate",
       "error=EACCES", "1",
       "truncate C:\\OUT\\00680038.MO1 (ROOT/OUT/00680038.MO1): Permission denied"},
      {"the list of a bomb run that cannot be read", "bomb-with", "BOMB.LST", "read",
       "error=EIO", "1", "read C:\\BOMB.LST (ROOT/BOMB.LST): Input/output error"},
      {"the text of a bomb run, not there after all", "bomb-with", "NOTE.TXT", "openat",
       "error=ENOENT", "1", "open NOTE.TXT (ROOT/NOTE.TXT): No such file or directory"},
  };
  const std::vector<sweep::Scenario> scenarios = sweep::Scenarios();
  for (const ReasonCase& c : cases) {
    SCOPED_TRACE(c.what);
    const sweep::Scenario* sc = nullptr;
    for (const sweep::Scenario& s : scenarios) {
      if (std::string(s.name) == c.scenario)
        sc = &s;
    }
    ASSERT_NE(sc, nullptr);
    TempDrive d;
    sc->setup(d);
    const RunResult r =
        RunInjected(d, sc->args, Injection{d.Host(c.path), c.call, c.action, c.when});
    EXPECT_NE(r.out.find("Runtime error "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("dovrake: " + Rooted(c.line, d.root()) + "\n"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
