// The program's own console texts as the tests expect them, so that every
// test builds a banner, a "Creating" line or the duplicate lines the same way.
#ifndef DOVRAKE_TESTS_SUPPORT_CONSOLE_TEXT_H_
#define DOVRAKE_TESTS_SUPPORT_CONSOLE_TEXT_H_

#include <initializer_list>
#include <string>
#include <string_view>

// Each line followed by CR LF; "" gives an empty line.
std::string Crlf(std::initializer_list<std::string_view> lines);

// The banner: its three lines and the empty line, as printed on every run.
std::string BannerText();
// The announcement of the configuration file: "Reading PATH..." and an empty line.
std::string ReadingText(std::string_view upper_path);
// The end of a completed run without a D'Bridge directory: an empty line,
// "Elapsed Time... N Second(s)" and an empty line.
std::string FinishText(int seconds = 0);
// out with the digits of every "Elapsed Time... N" replaced by one 0, so a
// run compares equal to FinishText() however long it took.
std::string MaskElapsed(std::string out);
// out without a leading BannerText() (unchanged when it does not start so).
std::string AfterBanner(const std::string& out);

// "Creating WORD MSG attach file N.MSG for (NET/NODE)", without its CR LF.
std::string CreatingLine(std::string_view word, int number, std::string_view net_node);
// The four lines of a message refused as a duplicate, each with CR LF.
std::string DuplicateLines(std::string_view net_node, std::string_view subject);
// The tear line at the end of a sysop's message body, with its CR.
extern const std::string kTearLine;

#endif  // DOVRAKE_TESTS_SUPPORT_CONSOLE_TEXT_H_
