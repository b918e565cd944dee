// Whole-program fuzzing: the real program run on mutated nodes in temporary
// drives, each run checked against the promises of drive_state.h.
//
// A case (support/fuzz_case.h) is made from its number alone (so any case can be run
// again): a configuration file, flow files with names and lines of every kind, stored
// messages of any length, BOMB.LST, a WITH text, bundles, busy flags, and a
// command line, each mutated at random. The cases run in parallel.
//
// Environment: DOVRAKE_PROGRAM_FUZZ_CASES (default 300), _FIRST (the first
// case number, default 0), _JOBS (default: the number of processors). The
// long run is `make fuzz-program`.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "support/drive_state.h"
#include "support/e2e.h"
#include "support/fuzz_case.h"

namespace {

// An unset or empty variable gives the fallback. Anything else goes through strtol, which reads
// leading digits, so text with no number in it gives 0 and not the fallback.
long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

using program_fuzz::Case;
using program_fuzz::MakeCase;
using program_fuzz::StandardDirs;

std::string Printed(const std::string& bytes) {
  std::string s;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // The backslash is escaped as well, so a "\x" in the output always starts an escape: "C:\A"
    // prints as "C:\x5CA". The unsigned type matters, since a byte above 0x7F could otherwise turn
    // negative and print with too many digits.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      s += static_cast<char>(b);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      s += buf;
    }
  }
  return s;
}

std::string DescribeDrive(const DriveSnapshot& s) {
  std::string out;
  for (const auto& [rel, e] : s) {
    // The mode comes out in decimal, so a read-only file (0444) shows as 292.
    out += "  " + rel + " (" + e.kind + ", " + std::to_string(e.mode & 0777) + ")";
    if (e.kind == 'f')
      out += ": " + Printed(e.bytes.substr(0, 400));
    out += "\n";
  }
  return out;
}

constexpr long kCasesThatMustDoWork = 50;

TEST(ProgramFuzz, EveryMutatedNodeKeepsEveryPromiseSlow) {
  const long cases = EnvNumber("DOVRAKE_PROGRAM_FUZZ_CASES", 300);
  const long first = EnvNumber("DOVRAKE_PROGRAM_FUZZ_FIRST", 0);
  const long jobs =
      EnvNumber("DOVRAKE_PROGRAM_FUZZ_JOBS",
                std::max(1L, static_cast<long>(std::thread::hardware_concurrency())));
  std::atomic<long> next{first};
  std::mutex mu;
  std::vector<std::string> failures;
  std::map<int, int> exit_codes;
  RunFigures total;

  auto worker = [&]() {
    for (;;) {
      const long n = next++;
      if (n >= first + cases)
        return;
      TempDrive d;
      const Case c = MakeCase(static_cast<uint64_t>(n), d);
      const DriveSnapshot before = TakeSnapshot(d.root());
      RunOptions opt;
      opt.stdin_bytes = c.stdin_bytes;
      opt.env = c.env;
      const RunResult r = RunDovrake(d, c.args, opt);
      const DriveSnapshot after = TakeSnapshot(d.root());
      RunFigures fig;
      CheckOptions copt;
      copt.standard_dirs = StandardDirs(d);
      const std::vector<std::string> problems = CheckRun(before, after, r, copt, &fig);
      std::lock_guard<std::mutex> lock(mu);
      ++exit_codes[r.term_signal != 0 ? -r.term_signal : r.exit_code];
      total.messages_created += fig.messages_created;
      total.flow_files_erased += fig.flow_files_erased;
      total.lines_verified += fig.lines_verified;
      total.bundles_cut += fig.bundles_cut;
      if (std::getenv("DOVRAKE_PROGRAM_FUZZ_SHOW_EXIT") != nullptr &&
          r.exit_code == std::atoi(std::getenv("DOVRAKE_PROGRAM_FUZZ_SHOW_EXIT")))
        std::printf("case %ld (%s): %s\n", n, c.description.c_str(),
                    Printed(r.out).c_str());
      if (!problems.empty()) {
        std::string f = "case " + std::to_string(n) + " (" + c.description + "):\n";
        for (const std::string& p : problems)
          f += "  " + p + "\n";
        if (failures.size() < 5)
          f += "before:\n" + DescribeDrive(before) + "output:\n" + Printed(r.out) + "\n";
        failures.push_back(f);
      }
    }
  };
  std::vector<std::thread> threads;
  for (long i = 0; i < jobs; ++i)
    threads.emplace_back(worker);
  for (std::thread& t : threads)
    t.join();

  std::string codes;
  for (const auto& [code, count] : exit_codes)
    codes += " " + std::to_string(code) + ":" + std::to_string(count);
  std::printf(
      "program fuzz: cases %ld-%ld, %zu failing; messages created %d, flow files erased "
      "%d "
      "(lines verified %d), bundles cut %d; exit codes%s\n",
      first, first + cases - 1, failures.size(), total.messages_created,
      total.flow_files_erased, total.lines_verified, total.bundles_cut, codes.c_str());
  for (std::size_t i = 0; i < failures.size() && i < 20; ++i)
    ADD_FAILURE() << failures[i];
  // Promises kept by runs that did nothing prove nothing: a sweep of many
  // cases must have made messages and erased flow files. A single case
  // replayed (DOVRAKE_PROGRAM_FUZZ_FIRST) may rightly make none.
  if (cases >= kCasesThatMustDoWork) {
    EXPECT_GT(total.messages_created, 0);
    EXPECT_GT(total.flow_files_erased, 0);
  }
}

}  // namespace
