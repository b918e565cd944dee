// The keywords the configuration file knows, and the one nearest to a word
// that is none of them, for the line that tells the sysop of a misspelt
// keyword. Reading the file does not go through this table: a keyword it
// lacks is still applied, only never suggested.
#ifndef DOVRAKE_CONFIG_CONFIG_KEYWORDS_H_
#define DOVRAKE_CONFIG_CONFIG_KEYWORDS_H_

#include <string_view>

// Whether word, upper-cased, is a keyword of the file.
bool IsConfigKeyword(std::string_view word);

// The keyword that word (upper-cased) is most likely a misspelling of: the
// nearest by edit distance, when it is within a third of the longer of the
// two (LOGFILE gives LOG_FILE, NETMAILDIR NETMAIL); empty when none is.
std::string_view NearestConfigKeyword(std::string_view word);

#endif  // DOVRAKE_CONFIG_CONFIG_KEYWORDS_H_
