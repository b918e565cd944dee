// One line of the configuration file, applied on its own: what it stores
// in a Config, what it asks of the reader of the file (a directory to test),
// and what in it the sysop should hear of. Reading the whole file: config.h.
#ifndef DOVRAKE_CONFIG_CONFIG_LINE_H_
#define DOVRAKE_CONFIG_CONFIG_LINE_H_

#include <string>
#include <string_view>

#include "config/config.h"
#include "text/text.h"

// What a line asks of the caller once it has been applied: a NetMail or
// OutBound directory was just stored and must exist before the next line;
// or a directory was given as a host path on no drive (OnNoDriveDir), which
// stops the run.
enum class DirTest { kNone, kNetMail, kOutbound, kOnNoDrive };

// What a line does that the sysop most likely did not mean: it is applied
// all the same, as the reading rules say, and ReadConfig tells of it on
// standard error with the file's name and the line's number.
enum class LineNote {
  kNone,
  kUnknownKeyword,   // ignored; hint: the keyword it is nearest to, if any
  kTabAfterKeyword,  // a known keyword, a tab, a value: one word, ignored
  kValueCut,         // a directory over 40 characters, stored cut
  kLfLineEnds,       // LF without CR: the lines after it read as this one
};
struct ConfigLineNote {
  LineNote kind = LineNote::kNone;
  Text keyword;  // as written, up to the blank (or the tab)
  Text value;    // kValueCut: the whole value
  std::string_view hint;
};

// Applies one line of the file to cfg and clears the flag of its keyword.
// Touches nothing outside its arguments, so it can be tried line by line;
// *note, when given, says what in the line the sysop should hear of.
DirTest ApplyConfigLine(const Text& raw, Config* cfg, MissingKeywords* missing,
                        ConfigLineNote* note = nullptr);

// The line on standard error for a note of line number line of file, or
// empty for none.
std::string ConfigNoteLine(const ConfigLineNote& note, std::string_view file, int line);

#endif  // DOVRAKE_CONFIG_CONFIG_LINE_H_
