// Standard output redirected into a temporary file; see captured_console.h.
#include "support/captured_console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "gtest/gtest.h"

// Points descriptor 1 at a temporary file while the object lives and puts the saved descriptor
// back at the end; each step flushes stdout first, so that buffered text lands on the side it was
// written for.
CapturedConsole::CapturedConsole() {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  std::FILE* tmp = std::tmpfile();
  if (tmp != nullptr) {
    file_ = dup(fileno(tmp));
    std::fclose(tmp);
  }
  if (saved_ < 0 || file_ < 0 || dup2(file_, STDOUT_FILENO) < 0)
    ADD_FAILURE() << "standard output cannot be captured";
}

CapturedConsole::~CapturedConsole() {
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  if (file_ >= 0)
    close(file_);
}

std::string CapturedConsole::Text() const {
  std::fflush(stdout);
  struct stat st;
  if (file_ < 0 || fstat(file_, &st) != 0)
    return "";
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  // pread leaves the offset shared with standard output alone, so later output still lands after
  // these bytes.
  ssize_t n = pread(file_, bytes.data(), bytes.size(), 0);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return bytes;
}
