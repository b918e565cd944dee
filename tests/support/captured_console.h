// What this process writes to its standard output while a CapturedConsole
// lives, for the tests that call the program's code in-process.
//
//   CapturedConsole console;
//   WriteAttachMsg(msg, &writer);
//   EXPECT_EQ(console.Text(), Crlf({CreatingLine("NORMAL", 1, "104/56")}));
//
// The test framework's own lines go to the same place meanwhile, so a failed
// check inside the capture shows up in the captured text.
#ifndef DOVRAKE_TESTS_SUPPORT_CAPTURED_CONSOLE_H_
#define DOVRAKE_TESTS_SUPPORT_CAPTURED_CONSOLE_H_

#include <string>

class CapturedConsole {
 public:
  CapturedConsole();
  ~CapturedConsole();
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  // Every byte written so far.
  std::string Text() const;

 private:
  int saved_ = -1;  // the standard output of before
  int file_ = -1;   // an unnamed temporary file that stands in for it
};

#endif  // DOVRAKE_TESTS_SUPPORT_CAPTURED_CONSOLE_H_
