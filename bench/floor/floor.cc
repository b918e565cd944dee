// The system-call floor of each benchmark workload: a program that does the
// file-system work a run cannot do without, and nothing else. It is the
// yardstick that bench_runner measures Dovrake against.
//
// Two floors. The fair floor (the default) makes every message as Dovrake
// must: complete or not at all, never replacing a file, and takes the busy
// flag of each node whose flow file it changes, as every program that
// changes flow files must. The exclusive-create floor (--exclusive) is the
// floor of before: it creates each message under its final name, where a
// reader can see it empty and a killed run leaves it so, and takes no flag.
//
// What every mode does, and all that it does:
//   convert  list NETMAIL and read each stored header once (open for reading
//            and writing, read 190 bytes, close); list OUT; for each *.?LO
//            file in name order: take the node's busy flag (exclusive create
//            of NNNNNNNN.BSY, one write of the process id, close; no fsync);
//            open the flow file, read it whole, and for each line that is no
//            duplicate make N.MSG (below); then fsync NETMAIL, erase the flow
//            file and then the flag.
//   bomb     the same header reading; read BOMB.LST; one message per entry
//            of the label's section (with the tear line); fsync NETMAIL.
//   cleanup  list OUT and keep the bundles (*.SU0 to *.SA9); list NETMAIL and
//            read each header; truncate (by name, one call) every bundle that
//            no unsent message names.
//   number   list NETMAIL and find the highest message number.
// A message, fair: an unnamed file in NETMAIL (O_TMPFILE on the directory
// held open), one write, fsync, a link under its name that fails rather
// than replace (linkat by descriptor, AT_EMPTY_PATH, else through
// /proc/self/fd), close. Exclusive: exclusive create of N.MSG, one write,
// fsync, close. Group (--group, the fair floor in groups, for the disk):
// the messages of a flow file wait unnamed, up to 128 at a time, with
// Dovrake's write-back hints (a write-back started after each write, awaited
// for all before the first fsync; none on tmpfs), then each is flushed and
// then each linked; then NETMAIL is flushed as above.
//
// There is no console output, no date and no check beyond the duplicate key
// and the exclusive creates: the floor is a measure, not a program to use.
// Messages are complete FTS-0001 headers so that the counts can be compared
// with Dovrake's.
//
// Usage: dovrake_floor [--exclusive|--group] MODE ROOT   (ROOT holds NETMAIL, OUT,
// BOMB.LST)
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kHeaderSize = 190;
constexpr int kSubjectOffset = 72;
constexpr int kSubjectSize = 72;
constexpr int kDestNodeOffset = 166;
constexpr int kDestNetOffset = 174;
constexpr int kAttributeOffset = 186;

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::exit(2);
}

// --- Names of a directory, read with getdents64 into one arena ---

struct Names {
  char* arena = nullptr;
  std::size_t used = 0, cap = 0;
  std::size_t* offsets = nullptr;
  std::size_t count = 0, offsets_cap = 0;
  const char* At(std::size_t i) const { return arena + offsets[i]; }
};

void AddName(Names* n, const char* name) {
  std::size_t len = std::strlen(name) + 1;
  if (n->used + len > n->cap) {
    n->cap = (n->cap + len) * 2;
    n->arena = static_cast<char*>(std::realloc(n->arena, n->cap));
  }
  if (n->count == n->offsets_cap) {
    n->offsets_cap = n->offsets_cap * 2 + 1024;
    n->offsets = static_cast<std::size_t*>(
        std::realloc(n->offsets, n->offsets_cap * sizeof(std::size_t)));
  }
  std::memcpy(n->arena + n->used, name, len);
  n->offsets[n->count++] = n->used;
  n->used += len;
}

// The records that getdents64 fills: the C library's dirent64 has the
// kernel's layout, its name as long as the record (d_reclen) holds.
using LinuxDirent64 = struct dirent64;

// The regular files of a directory that keep() accepts, in directory order.
void ListDir(int dir_fd, bool (*keep)(const char*), Names* out) {
  static char buf[1 << 16];
  for (;;) {
    long n = syscall(SYS_getdents64, dir_fd, buf, sizeof buf);
    if (n < 0)
      Die("getdents64");
    if (n == 0)
      break;
    for (long pos = 0; pos < n;) {
      auto* d = reinterpret_cast<LinuxDirent64*>(buf + pos);
      pos += d->d_reclen;
      if (d->d_type == DT_REG && keep(d->d_name))
        AddName(out, d->d_name);
    }
  }
}

bool EndsWith(const char* s, const char* tail) {
  std::size_t a = std::strlen(s), b = std::strlen(tail);
  return a >= b && std::strcmp(s + a - b, tail) == 0;
}

bool IsMsg(const char* name) {
  return EndsWith(name, ".MSG");
}

bool IsFlow(const char* name) {
  std::size_t len = std::strlen(name);
  return len == 12 && name[8] == '.' && name[10] == 'L' && name[11] == 'O';
}

bool IsBundle(const char* name) {
  static const char* days[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  std::size_t len = std::strlen(name);
  if (len != 12 || name[8] != '.' || name[11] < '0' || name[11] > '9')
    return false;
  for (const char* d : days) {
    if (name[9] == d[0] && name[10] == d[1])
      return true;
  }
  return false;
}

int CompareNames(const void* a, const void* b, void* names) {
  const Names* n = static_cast<const Names*>(names);
  return std::strcmp(n->At(*static_cast<const std::size_t*>(a)),
                     n->At(*static_cast<const std::size_t*>(b)));
}

// Indices of the names in byte order, the order Dovrake takes files in.
std::size_t* SortedOrder(const Names& n) {
  auto* order =
      static_cast<std::size_t*>(std::malloc((n.count + 1) * sizeof(std::size_t)));
  for (std::size_t i = 0; i < n.count; ++i)
    order[i] = i;
  qsort_r(order, n.count, sizeof *order, CompareNames, const_cast<Names*>(&n));
  return order;
}

// --- The duplicate keys: subject (72 bytes), DestNet, DestNode ---

struct Key {
  unsigned char bytes[kSubjectSize + 4];
};

struct KeySet {
  Key* slots = nullptr;
  bool* used = nullptr;
  std::size_t cap = 0, count = 0;
};

// Eight bytes at a time: the key's 76 bytes are nine words and a half.
uint64_t HashKey(const Key& k) {
  uint64_t h = 14695981039346656037ull;
  std::size_t i = 0;
  for (; i + 8 <= sizeof k.bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, k.bytes + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  uint32_t tail;
  std::memcpy(&tail, k.bytes + i, 4);
  h = (h ^ tail) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 32);
}

bool Insert(KeySet* s, const Key& k);

void Grow(KeySet* s) {
  KeySet bigger;
  bigger.cap = s->cap ? s->cap * 2 : 1 << 15;
  bigger.slots = static_cast<Key*>(std::calloc(bigger.cap, sizeof(Key)));
  bigger.used = static_cast<bool*>(std::calloc(bigger.cap, 1));
  for (std::size_t i = 0; i < s->cap; ++i) {
    if (s->used[i])
      Insert(&bigger, s->slots[i]);
  }
  std::free(s->slots);
  std::free(s->used);
  *s = bigger;
}

// False when the key was there already.
bool Insert(KeySet* s, const Key& k) {
  if ((s->count + 1) * 2 > s->cap)
    Grow(s);
  std::size_t i = HashKey(k) & (s->cap - 1);
  while (s->used[i]) {
    if (std::memcmp(s->slots[i].bytes, k.bytes, sizeof k.bytes) == 0)
      return false;
    i = (i + 1) & (s->cap - 1);
  }
  s->used[i] = true;
  s->slots[i] = k;
  ++s->count;
  return true;
}

Key KeyOfHeader(const unsigned char* h) {
  Key k;
  std::memcpy(k.bytes, h + kSubjectOffset, kSubjectSize);
  std::memcpy(k.bytes + kSubjectSize, h + kDestNetOffset, 2);
  std::memcpy(k.bytes + kSubjectSize + 2, h + kDestNodeOffset, 2);
  return k;
}

void Put16(unsigned char* p, int v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// --- The NetMail directory ---

// A message of a group written and waiting for its name.
struct Waiting {
  int fd;
  char name[16];
};

struct NetMail {
  bool fair = true;  // unnamed file and link, else exclusive create
  // Group commit (with fair): up to kGroup messages wait unnamed, and are
  // flushed together before each is linked, with the write-back hints where
  // the file system writes back (not on tmpfs), as Dovrake's batches.
  bool group = false;
  bool hints = true;
  // A fixed array: the floor links no C++ library (its loading alone would
  // cost more instructions than a small run's work).
  Waiting waiting[128];
  std::size_t waiting_count = 0;
  int fd = -1;
  int next_number = 1;
  KeySet keys;
};

int NumberOf(const char* name) {
  int v = 0;
  for (const char* p = name; *p >= '0' && *p <= '9'; ++p)
    v = v * 10 + (*p - '0');
  return v;
}

void OpenNetMail(const char* root, bool read_headers, NetMail* nm) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s/NETMAIL", root);
  nm->fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (nm->fd < 0)
    Die(path);
  Names names;
  ListDir(nm->fd, IsMsg, &names);
  int highest = 0;
  for (std::size_t i = 0; i < names.count; ++i) {
    int v = NumberOf(names.At(i));
    if (v > highest)
      highest = v;
    if (!read_headers)
      continue;
    int fd = openat(nm->fd, names.At(i), O_RDWR | O_CLOEXEC);
    if (fd < 0)
      continue;
    unsigned char h[kHeaderSize];
    if (read(fd, h, sizeof h) == kHeaderSize)
      Insert(&nm->keys, KeyOfHeader(h));
    close(fd);
  }
  nm->next_number = highest + 1;
}

// "N.MSG" for the number n (1 to 32767), without printf's cost.
void MsgName(int n, char name[16]) {
  char digits[8];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  char* p = name;
  while (len > 0)
    *p++ = digits[--len];
  std::memcpy(p, ".MSG", 5);
}

// Names the unnamed file fd in dir_fd, never replacing a file: by descriptor
// where the process may, else through /proc/self/fd, as Dovrake does.
int LinkUnnamed(int fd, int dir_fd, const char* name) {
  static bool by_descriptor = true;
  if (by_descriptor) {
    if (linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0)
      return 0;
    if (errno != ENOENT && errno != EPERM)
      return -1;
    by_descriptor = false;
  }
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, proc, dir_fd, name, AT_SYMLINK_FOLLOW);
}

constexpr std::size_t kGroup = 128;

// The waiting messages: their write-back awaited, each flushed, then each
// named and closed.
void NameWaiting(NetMail* nm) {
  const std::size_t n = nm->waiting_count;
  if (nm->hints && n > 1) {
    for (std::size_t i = 0; i < n; ++i)
      sync_file_range(nm->waiting[i].fd, 0, 0,
                      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                          SYNC_FILE_RANGE_WAIT_AFTER);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (fsync(nm->waiting[i].fd) != 0)
      Die(nm->waiting[i].name);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (LinkUnnamed(nm->waiting[i].fd, nm->fd, nm->waiting[i].name) != 0)
      Die(nm->waiting[i].name);
    close(nm->waiting[i].fd);
  }
  nm->waiting_count = 0;
}

// One message, written in one piece and flushed before it is closed (or,
// in a group, before it is named).
void WriteMessage(NetMail* nm, const char* subject, std::size_t subject_len, int net,
                  int node, int attribute, const char* body, std::size_t body_len) {
  unsigned char msg[kHeaderSize + 512] = {};
  std::memcpy(msg, "ARCmail", 7);
  std::memcpy(msg + 36, "SysOp", 5);
  std::memcpy(msg + kSubjectOffset, subject,
              subject_len < kSubjectSize - 1 ? subject_len : kSubjectSize - 1);
  std::memcpy(msg + 144, "05 Mar 91  14:07:09", 19);
  Put16(msg + kDestNodeOffset, node);
  Put16(msg + 168, 1);
  Put16(msg + 172, 280);
  Put16(msg + kDestNetOffset, net);
  Put16(msg + kAttributeOffset, attribute);
  if (!Insert(&nm->keys, KeyOfHeader(msg)))
    return;
  std::memcpy(msg + kHeaderSize, body, body_len);
  char name[16];
  MsgName(nm->next_number++, name);
  int fd = nm->fair ? openat(nm->fd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666)
                    : openat(nm->fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    Die(name);
  std::size_t size = kHeaderSize + body_len;
  if (nm->group) {
    if (write(fd, msg, size) != static_cast<ssize_t>(size))
      Die(name);
    if (nm->hints)
      sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    Waiting& w = nm->waiting[nm->waiting_count++];
    w.fd = fd;
    std::memcpy(w.name, name, sizeof w.name);
    if (nm->waiting_count >= kGroup)
      NameWaiting(nm);
    return;
  }
  if (write(fd, msg, size) != static_cast<ssize_t>(size) || fsync(fd) != 0)
    Die(name);
  if (nm->fair && LinkUnnamed(fd, nm->fd, name) != 0)
    Die(name);
  close(fd);
}

int HexValue(const char* s) {
  int v = 0;
  for (int i = 0; i < 4; ++i) {
    char c = s[i];
    v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}

// A whole file into a buffer that grows; one read when it fits.
char* ReadWhole(int fd, std::size_t* size) {
  static char* buf = nullptr;
  static std::size_t cap = 0;
  if (buf == nullptr) {
    cap = 1 << 20;
    buf = static_cast<char*>(std::malloc(cap));
  }
  std::size_t got = 0;
  for (;;) {
    ssize_t n = read(fd, buf + got, cap - got);
    if (n < 0)
      Die("read");
    got += static_cast<std::size_t>(n);
    if (got < cap)
      break;  // a regular file read short is at its end
    cap *= 2;
    buf = static_cast<char*>(std::realloc(buf, cap));
  }
  *size = got;
  return buf;
}

int OpenRootDir(const char* root, const char* name) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s/%s", root, name);
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    Die(path);
  return fd;
}

void Convert(const char* root, bool fair, bool group) {
  NetMail nm;
  nm.fair = fair;
  nm.group = fair && group;
  OpenNetMail(root, true, &nm);
  struct statfs fs;
  nm.hints =
      !(fstatfs(nm.fd, &fs) == 0 && (static_cast<uint32_t>(fs.f_type) == 0x01021994u ||
                                     static_cast<uint32_t>(fs.f_type) == 0x858458f6u));
  int out_fd = OpenRootDir(root, "OUT");
  Names flows;
  ListDir(out_fd, IsFlow, &flows);
  std::size_t* order = SortedOrder(flows);
  char pid_line[24];
  int pid_len =
      std::snprintf(pid_line, sizeof pid_line, "%ld\r\n", static_cast<long>(getpid()));
  for (std::size_t i = 0; i < flows.count; ++i) {
    const char* name = flows.At(order[i]);
    char flag[16];
    std::snprintf(flag, sizeof flag, "%.8s.BSY", name);
    if (fair) {
      int flag_fd = openat(out_fd, flag, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (flag_fd < 0 ||
          write(flag_fd, pid_line, static_cast<std::size_t>(pid_len)) != pid_len)
        Die(flag);
      close(flag_fd);
    }
    int net = HexValue(name), node = HexValue(name + 4);
    char flavour = name[9];
    int attribute =
        0x0591 | (flavour == 'C' ? 0x0002 : 0) | (flavour == 'H' ? 0x0200 : 0);
    int fd = openat(out_fd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      Die(name);
    std::size_t size = 0;
    char* text = ReadWhole(fd, &size);
    close(fd);
    for (std::size_t pos = 0; pos < size;) {
      std::size_t end = pos;
      while (end < size && text[end] != '\n')
        ++end;
      const char* line = text + pos;
      std::size_t len = end - pos;
      pos = end + 1;
      const char* kludge = "";
      if (len > 0 && line[0] == '#')
        kludge = "\001FLAGS TFS\r";
      if (len > 0 && line[0] == '^')
        kludge = "\001FLAGS KFS\r";
      while (len > 0 && (line[0] == '#' || line[0] == '^')) {
        ++line;
        --len;
      }
      while (len > 0 && (line[len - 1] == '\r' || line[len - 1] == '\n'))
        --len;
      WriteMessage(&nm, line, len, net, node, attribute, kludge, std::strlen(kludge));
    }
    NameWaiting(&nm);
    if (fsync(nm.fd) != 0)
      Die("fsync NETMAIL");
    if (unlinkat(out_fd, name, 0) != 0)
      Die(name);
    if (fair && unlinkat(out_fd, flag, 0) != 0)
      Die(flag);
  }
}

// BOMB.LST: "BOMB_TAG label" lines and entries "zone:net/node [name] [flavour]".
void Bomb(const char* root, bool fair, const char* label, const char* subject) {
  NetMail nm;
  nm.fair = fair;
  OpenNetMail(root, true, &nm);
  char path[4096];
  std::snprintf(path, sizeof path, "%s/BOMB.LST", root);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    Die(path);
  std::size_t size = 0;
  char* text = ReadWhole(fd, &size);
  close(fd);
  static const char tear[] = "\n\r--- via Dovrake v1.50\r";
  bool inside = false;
  for (std::size_t pos = 0; pos < size;) {
    std::size_t end = pos;
    while (end < size && text[end] != '\r' && text[end] != '\n')
      ++end;
    char line[256] = {};
    std::memcpy(line, text + pos, end - pos < 255 ? end - pos : 255);
    pos = end;
    while (pos < size && (text[pos] == '\r' || text[pos] == '\n'))
      ++pos;
    if (std::strncmp(line, "BOMB_TAG ", 9) == 0) {
      inside = std::strcmp(line + 9, label) == 0;
      continue;
    }
    int zone = 0, net = 0, node = 0;
    if (!inside || std::sscanf(line, "%d:%d/%d", &zone, &net, &node) != 3)
      continue;
    WriteMessage(&nm, subject, std::strlen(subject), net, node, 0x0593, tear,
                 sizeof tear - 1);
  }
  if (fsync(nm.fd) != 0)
    Die("fsync NETMAIL");
}

void Cleanup(const char* root, const char* out_dos) {
  int out_fd = OpenRootDir(root, "OUT");
  Names bundles;
  ListDir(out_fd, IsBundle, &bundles);
  bool* wanted = static_cast<bool*>(std::calloc(bundles.count + 1, 1));
  int nm_fd = OpenRootDir(root, "NETMAIL");
  Names msgs;
  ListDir(nm_fd, IsMsg, &msgs);
  std::size_t prefix = std::strlen(out_dos);
  for (std::size_t i = 0; i < msgs.count; ++i) {
    int fd = openat(nm_fd, msgs.At(i), O_RDWR | O_CLOEXEC);
    if (fd < 0)
      Die(msgs.At(i));
    unsigned char h[kHeaderSize];
    if (read(fd, h, sizeof h) != kHeaderSize)
      Die(msgs.At(i));
    close(fd);
    const char* subject = reinterpret_cast<const char*>(h + kSubjectOffset);
    bool sent = (h[kAttributeOffset] & 0x08) != 0;
    if (sent || strncasecmp(subject, out_dos, prefix) != 0)
      continue;
    // A linear look is enough here: few messages name a bundle.
    for (std::size_t b = 0; b < bundles.count; ++b) {
      if (strncasecmp(subject + prefix, bundles.At(b), 13) == 0) {
        wanted[b] = true;
        break;
      }
    }
  }
  for (std::size_t b = 0; b < bundles.count; ++b) {
    if (wanted[b])
      continue;
    char path[4096];
    std::snprintf(path, sizeof path, "%s/OUT/%s", root, bundles.At(b));
    if (truncate(path, 0) != 0)
      Die(path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool fair = true, group = false;
  if (argc > 1 && std::strcmp(argv[1], "--exclusive") == 0) {
    fair = false;
    --argc;
    ++argv;
  } else if (argc > 1 && std::strcmp(argv[1], "--group") == 0) {
    group = true;
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: dovrake_floor [--exclusive|--group] convert|bomb|cleanup|number ROOT\n");
    return 2;
  }
  const char* mode = argv[1];
  const char* root = argv[2];
  if (std::strcmp(mode, "convert") == 0) {
    Convert(root, fair, group);
  } else if (std::strcmp(mode, "bomb") == 0) {
    Bomb(root, fair, "HUBS", "C:\\FILES\\NEWS.ZIP");
  } else if (std::strcmp(mode, "cleanup") == 0) {
    Cleanup(root, "C:\\OUT\\");
  } else if (std::strcmp(mode, "number") == 0) {
    NetMail nm;
    OpenNetMail(root, false, &nm);
    std::printf("%d\n", nm.next_number);
  } else {
    std::fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
  }
  return 0;
}
