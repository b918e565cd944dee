// binkd as a neighbour in a test: one node with its own configuration,
// inbound, outbound and log under the test's temporary tree, listening and
// calling on 127.0.0.1 only, started as a child and stopped by its pid.
//
// Typical use:
//
//   const std::string binkd = FindBinkd();
//   if (binkd.empty()) GTEST_SKIP() << "binkd is not installed";
//   BinkdNode b = MakeBinkdNode(d, "b", "2:280/5", d.Host("b/out"));
//   BinkdNode a = MakeBinkdNode(d, "a", "2:280/1", d.Host("OUT"));
//   WriteBinkdConfig(a, {&b}, "");
//   WriteBinkdConfig(b, {&a}, "");
//   pid_t server = StartBinkd(binkd, b, {"-s"});
//   ...
//   StopBinkd(server);
//
// The packaged service and its configuration are never touched.
#ifndef DOVRAKE_TESTS_INTEROP_BINKD_NODE_H_
#define DOVRAKE_TESTS_INTEROP_BINKD_NODE_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/e2e.h"

struct BinkdNode {
  std::string address;   // "2:280/1"
  std::string outbound;  // host directory of the own zone's outbound
  std::string dir;       // host directory of its config, inbound and log
  int port = 0;          // its port on 127.0.0.1
  std::string config() const { return dir + "/binkd.cfg"; }
  std::string log() const { return dir + "/binkd.log"; }
};

// The binkd program, or "" when it is not installed.
std::string FindBinkd();

// A port on 127.0.0.1 that nothing listens on at the moment.
int FreeLoopbackPort();

// A node named name (its directory d/<name>), with outbound as its outbound.
BinkdNode MakeBinkdNode(const TempDrive& d, const std::string& name,
                        const std::string& address, const std::string& outbound);

// Writes n's configuration: the peers as its nodes on 127.0.0.1 without
// password, extra_nodes as further node addresses reached at the first
// peer's port, and the extra lines as given.
void WriteBinkdConfig(const BinkdNode& n, const std::vector<const BinkdNode*>& peers,
                      const std::vector<std::string>& extra_nodes,
                      const std::string& extra);

// Starts binkd with args and n's configuration; its output goes to its
// log directory. Returns the child's pid.
pid_t StartBinkd(const std::string& binkd, const BinkdNode& n,
                 const std::vector<std::string>& args);

// Waits for a server started with "-s" to listen on its port.
bool WaitListening(const BinkdNode& n, int seconds);

// Waits up to seconds for pid to end; false when it did not.
bool WaitExited(pid_t pid, int seconds, int* status);

// Stops pid (SIGTERM, then SIGKILL if it lingers) and reaps it.
void StopBinkd(pid_t pid);

// The bytes of a host file, "" when it cannot be read.
std::string ReadHostFile(const std::string& path);

#endif  // DOVRAKE_TESTS_INTEROP_BINKD_NODE_H_
