// Text files read line by line through a 4 KiB buffer, and standard input as
// the console text CON.
#include "platform/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_error.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_path.h"
#include "platform/run/current_dir.h"
#include "platform/run/exit_cleanup.h"

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

// Standard input is read through this one buffer whichever opening of CON
// reads it, so a text read after an earlier one starts right after the
// Ctrl-Z line that ended that one.
ConsoleInput g_stdin;

// The bytes of f not yet read, refilled from the host when none is left.
// False at the physical end; *err is set, and the failure noted, when the
// host read failed.
bool Fill(int fd, unsigned char* buf, std::size_t* pos, std::size_t* end, bool* at_end,
          int* err) {
  if (*pos < *end)
    return true;
  if (*at_end)
    return false;
  while (true) {
    ssize_t n = read(fd, buf, 4096);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      *err = NoteFileFailure("read", fd, kDiskReadError, errno);
      *at_end = true;
      return false;
    }
    *pos = 0;
    *end = static_cast<std::size_t>(n);
    if (n == 0)
      *at_end = true;
    return n > 0;
  }
}

// The bytes of a TextOpenBuffer file, a chunk at a time, as Fill does.
bool MemoryFill(TextFile* f) {
  if (f->pos < f->end)
    return true;
  if (f->physical_end)
    return false;
  std::size_t n = f->mem_size - f->mem_pos;
  if (n > f->mem_chunk)
    n = f->mem_chunk;
  if (n > 0)
    std::memcpy(f->buf, f->mem + f->mem_pos, n);
  f->mem_pos += n;
  f->pos = 0;
  f->end = n;
  if (n == 0)
    f->physical_end = true;
  return n > 0;
}

bool FileFill(TextFile* f, int* err) {
  if (f->memory)
    return MemoryFill(f);
  if (f->pos < f->end)
    return true;
  if (!Fill(f->fd, f->buf, &f->pos, &f->end, &f->physical_end, err))
    return false;
  f->host_offset += static_cast<int64_t>(f->end);
  if (f->short_read_ends && f->end < sizeof f->buf)
    f->physical_end = true;
  return true;
}

bool IsOpen(const TextFile* f) {
  return f->fd >= 0 || f->memory;
}

bool StdinFill(int* err) {
  return Fill(STDIN_FILENO, g_stdin.buf, &g_stdin.pos, &g_stdin.end, &g_stdin.at_end,
              err);
}

// --- The console ---

// Switches the suspend key off, so Ctrl-Z reaches the program as the byte
// that ends the text, as the prompt tells the user.
void ConsoleBegin() {
  if (!isatty(STDIN_FILENO))
    return;
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0)
    return;
  SaveTerminal();
#ifdef VSUSP
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
#endif
#ifdef VDSUSP
  t.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  g_stdin.terminal_changed = true;
}

void ConsoleEnd() {
  if (!g_stdin.terminal_changed)
    return;
  RestoreTerminal();
  g_stdin.terminal_changed = false;
}

// After a CR, an LF that follows belongs to the same line end. On a terminal
// nothing more is waited for: what was typed is all there is.
void ConsoleEatLfAfterCr(int* err) {
  if (g_stdin.pos >= g_stdin.end && isatty(STDIN_FILENO))
    return;
  if (StdinFill(err) && g_stdin.buf[g_stdin.pos] == kLf)
    ++g_stdin.pos;
}

// Consumes one console line; stores up to 255 characters into line when it
// is given.
void ConsoleLine(Text* line, int* err) {
  while (StdinFill(err)) {
    unsigned char c = g_stdin.buf[g_stdin.pos++];
    if (c == kLf)
      break;
    if (c == kCr) {
      ConsoleEatLfAfterCr(err);
      break;
    }
    if (line != nullptr)
      line->Append(static_cast<char>(c));
  }
  g_stdin.line_start = true;
}

// At the start of a line, the end of input or a line that begins with
// Ctrl-Z ends the text; that line is consumed with it.
int ConsoleEof(TextFile* f, bool* eof) {
  int err = kDosOk;
  if (!f->console_ended && g_stdin.line_start) {
    if (!StdinFill(&err)) {
      f->console_ended = true;
    } else if (g_stdin.buf[g_stdin.pos] == kCtrlZ) {
      ConsoleLine(nullptr, &err);
      f->console_ended = true;
    }
  }
  *eof = f->console_ended;
  return err;
}

}  // namespace

void TextOpenBuffer(const unsigned char* data, std::size_t size, std::size_t chunk,
                    TextFile* f) {
  f->fd = -1;
  f->console = false;
  f->console_ended = false;
  f->pos = f->end = 0;
  f->physical_end = false;
  f->host_offset = 0;
  f->short_read_ends = false;
  f->memory = true;
  f->mem = data;
  f->mem_size = size;
  f->mem_pos = 0;
  f->mem_chunk = chunk == 0 || chunk > sizeof f->buf ? sizeof f->buf : chunk;
}

namespace {

int OpenHost(const std::string& host, TextFile* f, int* err);

void Reset(TextFile* f) {
  f->fd = -1;
  f->memory = false;
  f->console = false;
  f->console_ended = false;
  f->pos = f->end = 0;
  f->physical_end = false;
  f->host_offset = 0;
  f->short_read_ends = false;
}

}  // namespace

int TextOpenRead(const Text& path, TextFile* f) {
  Reset(f);
  HostPath hp;
  errno = 0;  // the walk leaves errno as its host calls left it
  int rc = ResolveDosPath(path, Resolve::kExisting, &hp);
  EndRunIfCwdOnNoDrive(hp);
  if (hp.device == Device::kCon && (rc == kDosOk || rc == kFileNotFound)) {
    f->console = true;
    // Each opening reads on; on a terminal, an earlier Ctrl-D does not end
    // every later text.
    g_stdin.at_end = false;
    g_stdin.line_start = true;
    ConsoleBegin();
    return kDosOk;
  }
  if (rc != kDosOk)
    return NotePathFailure("open", path, rc, errno);
  std::string host = hp.device == Device::kNul ? std::string("/dev/null") : hp.Full();
  if (hp.device == Device::kNone && !hp.exists)
    return NotePathFailure("open", path, kFileNotFound, errno);
  int err = errno;
  rc = OpenHost(host, f, &err);
  return NotePathFailure("open", path, rc, err);
}

namespace {

// Opens host for reading; on a failure of a host call *err is the errno it
// left, for the caller to note (untouched where the layer refused).
int OpenHost(const std::string& host, TextFile* f, int* err) {
  // Not blocking on a FIFO without a writer; reads block again below.
  int fd = open(host.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *err = errno;
    return DosErrorFromErrno(errno);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *err = errno;
    close(fd);
    return kAccessDenied;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  // A regular file never blocks, so it is left as it is.
  if (!S_ISREG(st.st_mode))
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  f->fd = fd;
  return kDosOk;
}

}  // namespace

// A failed host read is noted where it fails (Fill); a file not open, here.
int TextEof(TextFile* f, bool* eof) {
  if (f->console)
    return ConsoleEof(f, eof);
  if (!IsOpen(f)) {
    *eof = true;
    return NoteFileFailure("read", f->fd, kFileNotOpen, 0);
  }
  int err = kDosOk;
  *eof = !FileFill(f, &err) || f->buf[f->pos] == kCtrlZ;
  return err;
}

int TextAtPhysicalEnd(TextFile* f, bool* at_end) {
  int err = kDosOk;
  if (f->console) {
    *at_end = f->console_ended || !StdinFill(&err);
    return err;
  }
  if (!IsOpen(f)) {
    *at_end = true;
    return NoteFileFailure("read", f->fd, kFileNotOpen, 0);
  }
  *at_end = !FileFill(f, &err);
  return err;
}

int TextReadLine(TextFile* f, Text* line) {
  *line = Text();
  int err = kDosOk;
  if (f->console) {
    bool eof;
    err = ConsoleEof(f, &eof);
    if (!eof)
      ConsoleLine(line, &err);
    return err;
  }
  if (!IsOpen(f))
    return NoteFileFailure("read", f->fd, kFileNotOpen, 0);
  // The line runs to a CR (consumed, with one LF after it), a Ctrl-Z (left
  // for TextEof) or the physical end; past 255 characters it is skipped.
  while (FileFill(f, &err)) {
    unsigned char c = f->buf[f->pos];
    if (c == kCtrlZ)
      break;
    ++f->pos;
    if (c == kCr) {
      if (FileFill(f, &err) && f->buf[f->pos] == kLf)
        ++f->pos;
      break;
    }
    line->Append(static_cast<char>(c));
  }
  return err;
}

int TextReadChar(TextFile* f, char* c) {
  int err = kDosOk;
  if (f->console) {
    bool eof;
    err = ConsoleEof(f, &eof);
    if (eof || !StdinFill(&err)) {
      *c = static_cast<char>(kCtrlZ);
      return err;
    }
    unsigned char b = g_stdin.buf[g_stdin.pos++];
    g_stdin.line_start = b == kLf || b == kCr;
    *c = static_cast<char>(b);
    return err;
  }
  if (!IsOpen(f)) {
    *c = static_cast<char>(kCtrlZ);
    return NoteFileFailure("read", f->fd, kFileNotOpen, 0);
  }
  if (!FileFill(f, &err)) {
    *c = static_cast<char>(kCtrlZ);
    return err;
  }
  *c = static_cast<char>(f->buf[f->pos++]);
  return kDosOk;
}

int TextReadThrough(TextFile* f, char stop, Text* line, TextRun* run) {
  *run = TextRun();
  auto take = [&](const char* bytes, std::size_t n) {
    const std::size_t before = line->size();
    line->Append(std::string_view(bytes, n));
    run->count += n;
    run->before_last = n >= 2 ? bytes[n - 2] : run->last;
    run->last = bytes[n - 1];
    run->last_kept = before + n <= Text::kCapacity;
  };
  if (f->console || !IsOpen(f)) {
    for (;;) {
      char c = 0;
      int err = TextReadChar(f, &c);
      if (err != kDosOk)
        return err;
      take(&c, 1);
      if (c == stop)
        return kDosOk;
      err = TextAtPhysicalEnd(f, &run->at_end);
      if (err != kDosOk || run->at_end)
        return err;
    }
  }
  for (;;) {
    int err = kDosOk;
    if (!FileFill(f, &err)) {
      if (err != kDosOk)
        return err;
      // Read at the physical end, a character is a Ctrl-Z.
      if (run->count == 0) {
        const char z = static_cast<char>(kCtrlZ);
        take(&z, 1);
      }
      run->at_end = true;
      return kDosOk;
    }
    const char* bytes = reinterpret_cast<const char*>(f->buf + f->pos);
    const std::size_t n = f->end - f->pos;
    const void* hit = std::memchr(bytes, static_cast<unsigned char>(stop), n);
    const std::size_t count =
        hit != nullptr
            ? static_cast<std::size_t>(static_cast<const char*>(hit) - bytes) + 1
            : n;
    take(bytes, count);
    f->pos += count;
    if (hit != nullptr)
      return kDosOk;
  }
}

int TextClose(TextFile* f) {
  if (f->console) {
    f->console = false;
    ConsoleEnd();
    return kDosOk;
  }
  if (f->memory) {
    f->memory = false;
    f->mem = nullptr;
    return kDosOk;
  }
  if (f->fd < 0)
    return NoteFileFailure("close", -1, kFileNotOpen, 0);
  const int rc = close(f->fd);
  const int err = errno;
  f->fd = -1;
  if (rc != 0)
    return NoteFileFailure("close", -1, kAccessDenied, err);
  return kDosOk;
}

int TextOpenHostPath(const Text& host_path, TextFile* f) {
  Reset(f);
  const std::string host(host_path.view());
  int err = 0;
  int rc = OpenHost(host, f, &err);
  if (rc == kDosOk)
    return rc;
  HostFailure failure;
  failure.code = rc;
  failure.op = "open";
  failure.host_path = host;
  failure.reason = std::strerror(err);
  NoteHostFailure(failure);
  return rc;
}

int64_t TextConsumed(const TextFile& f) {
  return f.host_offset - static_cast<int64_t>(f.end - f.pos);
}

ConsoleInput& RunConsoleInput() {
  return g_stdin;
}
