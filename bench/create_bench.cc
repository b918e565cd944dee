// What it costs the host to make one complete message file, by each way of
// making it: the yardstick for the part of a message that no program code
// can remove.
//
// Every way writes the same 190 bytes and flushes them (fsync) before the
// file is closed, in a directory held open, 10,000 files into an empty
// directory:
//   exclusive   openat(O_CREAT|O_EXCL) under the final name, write, fsync,
//               close: what the exclusive-create floor does, and what a
//               program does that lets a reader (or a crash) see a file
//               before it is complete;
//   unnamed     openat(O_TMPFILE), write, fsync, linkat(AT_EMPTY_PATH),
//               close: what Dovrake and the fair floor do, the file named
//               only when complete and never over another file;
//   unnamed-proc  the same, linked through /proc/self/fd (for a process that
//               may not link by descriptor);
//   renamed     a hidden named file, write, fsync, renameat2(NOREPLACE),
//               close: the way for a host without unnamed files;
//   unlinked    openat(O_TMPFILE), write, fsync, close without a name: the
//               cost of the unnamed file alone.
//
// Usage: create_bench [DIR [FILES]]   (DIR: where the directories are made,
// default /dev/shm, else /tmp). Prints microseconds per file, the median of
// five rounds, each way in turn within a round.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum Way { kExclusive, kUnnamed, kUnnamedProc, kRenamed, kUnlinked, kWays };
const char* const kNames[kWays] = {"exclusive", "unnamed", "unnamed-proc", "renamed",
                                   "unlinked"};

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::exit(2);
}

void MakeOne(Way way, int dir, int i, const unsigned char* bytes, std::size_t size) {
  char name[32];
  std::snprintf(name, sizeof name, "%d.MSG", i);
  int fd = -1;
  char temp[32];
  if (way == kExclusive) {
    fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } else if (way == kRenamed) {
    std::snprintf(temp, sizeof temp, ".t%d", i);
    fd = openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } else {
    fd = openat(dir, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
  }
  if (fd < 0)
    Die("openat");
  if (write(fd, bytes, size) != static_cast<ssize_t>(size) || fsync(fd) != 0)
    Die("write");
  int rc = 0;
  if (way == kUnnamed) {
    rc = linkat(fd, "", dir, name, AT_EMPTY_PATH);
  } else if (way == kUnnamedProc) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    rc = linkat(AT_FDCWD, proc, dir, name, AT_SYMLINK_FOLLOW);
  } else if (way == kRenamed) {
    rc = renameat2(dir, temp, dir, name, RENAME_NOREPLACE);
  }
  if (rc != 0)
    Die("naming");
  close(fd);
}

double Round(Way way, const std::string& base, int files) {
  std::string path = base + "/" + kNames[way];
  if (mkdir(path.c_str(), 0755) != 0)
    Die(path.c_str());
  int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    Die(path.c_str());
  unsigned char bytes[190] = {};
  std::memcpy(bytes, "ARCmail", 7);
  auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= files; ++i)
    MakeOne(way, dir, i, bytes, sizeof bytes);
  auto end = std::chrono::steady_clock::now();
  close(dir);
  std::string rm = "rm -rf '" + path + "'";
  if (std::system(rm.c_str()) != 0)
    Die("rm");
  return std::chrono::duration<double, std::micro>(end - start).count() / files;
}

}  // namespace

int main(int argc, char** argv) {
  std::string where = argc > 1 ? argv[1] : "";
  if (where.empty())
    where = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  int files = argc > 2 ? std::atoi(argv[2]) : 10000;
  if (files < 1)
    files = 10000;
  std::string base = where + "/dovrake-create-XXXXXX";
  if (mkdtemp(base.data()) == nullptr)
    Die(base.c_str());
  std::vector<double> us[kWays];
  for (int round = 0; round < 5; ++round) {
    for (int w = 0; w < kWays; ++w)
      us[w].push_back(Round(static_cast<Way>(w), base, files));
  }
  rmdir(base.c_str());
  std::printf("Making one complete message file in %s (%d files, median of 5):\n",
              where.c_str(), files);
  const double exclusive = [&] {
    std::vector<double> v = us[kExclusive];
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }();
  for (int w = 0; w < kWays; ++w) {
    std::sort(us[w].begin(), us[w].end());
    double median = us[w][us[w].size() / 2];
    std::printf("  %-13s %7.2f us per file  %5.2fx exclusive\n", kNames[w], median,
                median / exclusive);
  }
  return 0;
}
