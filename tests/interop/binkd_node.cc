// Running binkd nodes for the interop tests.
#include "interop/binkd_node.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

std::string FindBinkd() {
  for (const char* path : {"/usr/sbin/binkd", "/usr/bin/binkd", "/usr/local/sbin/binkd",
                           "/usr/local/bin/binkd"}) {
    // The order of the list decides: the first path this user may execute wins.
    if (access(path, X_OK) == 0)
      return path;
  }
  return std::string();
}

int FreeLoopbackPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes the kernel pick an unused port at bind; getsockname then reads the choice back.
  // If either call fails, port stays 0.
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

BinkdNode MakeBinkdNode(const TempDrive& d, const std::string& name,
                        const std::string& address, const std::string& outbound) {
  BinkdNode n;
  n.address = address;
  n.outbound = outbound;
  n.dir = d.Host("binkd-" + name);
  d.MakeDir("binkd-" + name + "/inbound");
  // The result is not checked, so an outbound that already exists is simply used; mkdir makes one
  // level only, so its parent must exist.
  mkdir(outbound.c_str(), 0755);
  n.port = FreeLoopbackPort();
  return n;
}

void WriteBinkdConfig(const BinkdNode& n, const std::vector<const BinkdNode*>& peers,
                      const std::vector<std::string>& extra_nodes,
                      const std::string& extra) {
  // The part before the colon: "2:280/1" gives "2".
  const std::string zone = n.address.substr(0, n.address.find(':'));
  std::ostringstream c;
  c << "domain fidonet " << n.outbound << " " << zone << "\n"
    << "address " << n.address << "@fidonet\n"
    << "sysname \"Dovrake test\"\nsysop \"Test\"\nlocation \"Test\"\n"
    << "nodeinfo TCP,BINKP\n"
    << "inbound " << n.dir << "/inbound\n"
    << "log " << n.log()
    << "\nloglevel 6\nconlog 0\n"
    // It listens on 127.0.0.1 alone and calls from there.
    << "listen 127.0.0.1:" << n.port << "\nbindaddr 127.0.0.1\n"
    << "call-delay 1\nrescan-delay 1\ntry 1\nhold 0\n";
  for (const BinkdNode* p : peers)
    c << "node " << p->address << "@fidonet 127.0.0.1:" << p->port << " -\n";
  // Without peers these nodes get port 1, which keeps the line well formed.
  for (const std::string& a : extra_nodes)
    c << "node " << a << "@fidonet 127.0.0.1:" << (peers.empty() ? 1 : peers[0]->port)
      << " -\n";
  c << extra;
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // binkd is started on it.
  std::ofstream(n.config()) << c.str();
}

pid_t StartBinkd(const std::string& binkd, const BinkdNode& n,
                 const std::vector<std::string>& args) {
  std::vector<std::string> argv_s{binkd};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  argv_s.push_back(n.config());
  std::vector<char*> argv;
  // These pointers lead into the strings of argv_s, so they are taken only after its last
  // push_back: growing the vector could move the strings.
  for (std::string& s : argv_s)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string out = n.dir + "/output";
  const pid_t pid = fork();
  if (pid == 0) {
    // Appending keeps the output of earlier runs of the same node.
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0)
      dup2(null, 0);
    if (chdir(n.dir.c_str()) != 0)
      _exit(127);
    execv(binkd.c_str(), argv.data());
    // Reached only when execv fails. _exit ends the child without running the exit handlers or
    // flushing the stdio buffers it copied from the test.
    _exit(127);
  }
  return pid;
}

bool WaitListening(const BinkdNode& n, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // A log that does not exist yet reads as "", so the loop just tries again.
  while (std::chrono::steady_clock::now() < end) {
    // The log line, rather than a trial connection, which would be a
    // session of its own in the server's log.
    if (ReadHostFile(n.log()).find("listen on") != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool WaitExited(pid_t pid, int seconds, int* status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // WNOHANG gives 0 while the child runs. Once it gives pid the child is reaped, and the caller
    // must not signal or wait for that pid again.
    const pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void StopBinkd(pid_t pid) {
  // To kill, 0 means the caller's process group and -1 every process it may signal, so a failed
  // fork's -1 must stop here.
  if (pid <= 0)
    return;
  int status = 0;
  kill(pid, SIGTERM);
  if (!WaitExited(pid, 10, &status)) {
    kill(pid, SIGKILL);
    // This wait can block without a limit because SIGKILL cannot be caught or ignored.
    waitpid(pid, &status, 0);
  }
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}
