// Dovrake beside a second real tosser, Husky's hpt: with MSG_READER HOST,
// `hpt pack` exports the NetMail directory that Dovrake writes, and its
// outbound (binkley style, NNNNnnnn.xlo flow files and .xut packets, the
// flavour as the first letter of the extension) must show every attach in
// the flavour it was given (crash, hold, normal, direct, immediate), naming a
// file that holds the bytes of the one listed; GET must become a request and
// POLL a poll; and hpt must come through every run without a crash.
//
// Debian has no hpt package: the suite builds it from the sources in the
// peers directory (build-hpt.sh) once per build tree, into peers/hpt, and is
// skipped with its reason (exit code 77) where it cannot be built.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace fs = std::filesystem;

namespace {

std::string g_hpt;  // the hpt that main has built or found

std::string ReadFile(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// An hpt for the node 2:280/1 of MakeNode, with everything of its own under
// HPT/ of the drive; its NetMail area is the drive's NETMAIL. Every node of
// net 280 is a link, and mail and files go to it straight.
void MakeHpt(const TempDrive& d) {
  const char* dirs[] = {"inb",    "pinb", "linb", "tmp",     "out",
                        "tmpout", "log",  "dupe", "msgbase", "bad"};
  std::string cfg = "name Test node\nsysop Jane Example\naddress 2:280/1\n";
  for (const char* dir : dirs)
    d.MakeDir(std::string("HPT/") + dir);
  cfg += "inbound " + d.Host("HPT/inb") + "/\nprotinbound " + d.Host("HPT/pinb") + "/\n";
  cfg += "localinbound " + d.Host("HPT/linb") + "/\ntempinbound " + d.Host("HPT/tmp") +
         "/\n";
  cfg +=
      "outbound " + d.Host("HPT/out") + "/\ntempoutbound " + d.Host("HPT/tmpout") + "/\n";
  cfg += "logfiledir " + d.Host("HPT/log") + "/\ndupehistorydir " + d.Host("HPT/dupe") +
         "/\n";
  cfg += "msgbasedir " + d.Host("HPT/msgbase") + "/\nloglevels 0-9A-Za-z\n";
  cfg += "disablepid yes\ndisabletid yes\n";
  cfg += "netmailarea NETMAIL " + d.Host("NETMAIL") + " -b msg\n";
  cfg += "badarea BAD " + d.Host("HPT/bad") + " -b msg\n";
  cfg += "dupearea DUPE " + d.Host("HPT/dupe") + " -b msg\n";
  for (int node = 2; node <= 30; ++node) {
    cfg += "\nlink n" + std::to_string(node) + "\naka 2:280/" + std::to_string(node) +
           "\nouraka 2:280/1\n";
  }
  cfg += "\nroute normal noroute 2:*\nroutefile normal noroute 2:*\n";
  d.Write("HPT/fidoconfig", cfg);
}

// hpt with its configuration; it must end by itself, with status 0.
void Hpt(const TempDrive& d, const std::vector<std::string>& args) {
  RunOptions opt;
  opt.binary = g_hpt;
  opt.env = {{"FIDOCONFIG", d.Host("HPT/fidoconfig")}};
  RunResult r = RunDovrake(d, args, opt);
  EXPECT_EQ(r.term_signal, 0) << "hpt crashed: " << r.out << r.err;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

RunResult Dovrake(const TempDrive& d, const std::vector<std::string>& args) {
  RunResult r = RunDovrake(d, args);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  return r;
}

int Hex(const std::string& s) {
  return static_cast<int>(std::stoul(s, nullptr, 16));
}

// hpt's outbound: each flow-file line as "net/node flavour mark=bytes" (the
// bytes of the file the line names, which must exist), each packet as
// "net/node flavour packet", each request as "net/node req names".
std::multiset<std::string> Outbound(const TempDrive& d) {
  std::multiset<std::string> got;
  for (const fs::directory_entry& e : fs::directory_iterator(d.Host("HPT/out"))) {
    const fs::path p = e.path();
    const std::string ext = p.extension().string();
    const std::string stem = p.stem().string();
    if (!e.is_regular_file() || stem.size() != 8 || ext.size() != 4)
      continue;
    const std::string where = std::to_string(Hex(stem.substr(0, 4))) + "/" +
                              std::to_string(Hex(stem.substr(4)));
    const std::string bytes = ReadFile(p.string());
    if (ext == ".req") {
      got.insert(where + " req " + bytes.substr(0, bytes.find_first_of("\r\n")));
      continue;
    }
    if (ext.substr(2) == "ut") {
      got.insert(where + " " + ext.substr(1, 1) + " packet");
      continue;
    }
    if (ext.substr(2) != "lo")
      continue;
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t end = bytes.find('\n', at);
      if (end == std::string::npos)
        end = bytes.size();
      std::string line = bytes.substr(at, end - at);
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      std::string mark;
      if (!line.empty() && (line[0] == '#' || line[0] == '^')) {
        mark = line.substr(0, 1);
        line.erase(0, 1);
      }
      if (!line.empty())
        got.insert(
            where + " " + ext.substr(1, 1) + " " + mark +
            (fs::is_regular_file(line) ? "=" + ReadFile(line) : "missing " + line));
      at = end + 1;
    }
  }
  return got;
}

class HptInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeNode(d_, Crlf({"MSG_READER HOST"}));
    MakeHpt(d_);
    for (const char* f : {"files/crash.zip", "files/hold.zip", "files/normal.zip",
                          "files/direct.zip", "files/immediate.zip", "FILES/NEWS.ZIP"})
      d_.Write(f, std::string("bytes of ") + f);
  }
  TempDrive d_;
};

// Every flavour arrives as that flavour, every mark as its mark, and every
// attach names the file listed; an empty flow file is a poll of its flavour,
// and its empty text trips nothing.
TEST_F(HptInterop, EveryFlavourArrivesAsThatFlavour) {
  d_.Write("OUT/01180005.clo", "#C:\\FILES\\CRASH.ZIP\n");
  d_.Write("OUT/01180006.hlo", "^C:\\FILES\\HOLD.ZIP\n");
  d_.Write("OUT/01180007.flo", "C:\\FILES\\NORMAL.ZIP\n");
  d_.Write("OUT/01180008.dlo", "-C:\\FILES\\DIRECT.ZIP\n");
  d_.Write("OUT/01180009.ilo", "@" + d_.Host("files/immediate.zip") + "\n");
  d_.Write("OUT/0118000a.dlo", "");
  d_.Write("OUT/0118000b.ilo", "");
  Dovrake(d_, {});
  EXPECT_EQ(d_.List("NETMAIL").size(), 7u);
  Hpt(d_, {"pack"});
  const std::multiset<std::string> want = {
      "280/5 c #=bytes of files/crash.zip",
      "280/5 c packet",
      "280/6 h ^=bytes of files/hold.zip",
      "280/6 h packet",
      "280/7 f =bytes of files/normal.zip",
      "280/7 o packet",
      "280/8 d ^=bytes of files/direct.zip",
      "280/8 d packet",
      "280/9 i =bytes of files/immediate.zip",
      "280/9 i packet",
      "280/10 d packet",
      "280/11 i packet",
  };
  EXPECT_EQ(Outbound(d_), want) << ReadFile(d_.Host("HPT/log/hpt.log"));
  EXPECT_TRUE(d_.List("NETMAIL").empty());
}

// SEND and BOMB attach their file in each flavour BOMB.LST gives, GET
// becomes a file request and POLL a poll.
TEST_F(HptInterop, CommandsBecomeAttachesRequestsAndPolls) {
  Dovrake(d_, {"SEND", "2:280/12", "C:\\FILES\\NEWS.ZIP", "WITH", "DOVRAKE.CFG"});
  Dovrake(d_, {"GET", "2:280/13", "NODELIST"});
  Dovrake(d_, {"POLL", "2:280/14"});
  d_.Write("BOMB.LST", Crlf({"BOMB_TAG ALL", "2:280/15 Joe CRASH", "2:280/16 Ann HOLD",
                             "2:280/17 Bob IMMEDIATE", "2:280/18 Sue"}));
  Dovrake(d_, {"BOMB", "ALL", d_.Host("FILES/NEWS.ZIP")});
  EXPECT_EQ(d_.List("NETMAIL").size(), 7u);
  Hpt(d_, {"pack"});
  const std::string news = "=bytes of FILES/NEWS.ZIP";
  const std::multiset<std::string> want = {
      "280/12 f " + news, "280/12 o packet",  "280/13 req NODELIST", "280/13 o packet",
      "280/14 o packet",  "280/15 c " + news, "280/15 c packet",     "280/16 h " + news,
      "280/16 h packet",  "280/17 i " + news, "280/17 i packet",     "280/18 f " + news,
      "280/18 o packet",
  };
  EXPECT_EQ(Outbound(d_), want) << ReadFile(d_.Host("HPT/log/hpt.log"));
}

}  // namespace

int main(int argc, char** argv) {
  // Built once per build tree; the build's own output goes to its log.
  const std::string prefix = HPT_PREFIX;
  g_hpt = prefix + "/bin/hpt";
  if (access(g_hpt.c_str(), X_OK) != 0) {
    const std::string script = HPT_BUILD_SCRIPT;
    if (access(script.c_str(), R_OK) != 0) {
      std::printf("hpt cannot be built: no %s; the hpt suite is skipped\n",
                  script.c_str());
      return 77;
    }
    // nproc, which the script asks for its parallel jobs, honours
    // OMP_NUM_THREADS: the build shares the machine with the other tests.
    const std::string log = prefix + "-build.log";
    const std::string cmd = "mkdir -p '" + prefix + "' && OMP_NUM_THREADS=6 bash '" +
                            script + "' '" + prefix + "' '" + prefix + "-work' >'" + log +
                            "' 2>&1";
    if (std::system(cmd.c_str()) != 0 || access(g_hpt.c_str(), X_OK) != 0) {
      std::printf("hpt cannot be built (see %s): the hpt suite is skipped\n",
                  log.c_str());
      return 77;
    }
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
