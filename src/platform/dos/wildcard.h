// DOS file-name patterns: the 8.3 form and the match of a name against a
// pattern holding ? and *.
//
// Matching works the way DOS compares directory entries: pattern and name are
// each laid out as 8 name and 3 extension positions, padded with blanks; in
// the pattern a * fills the rest of its part with ?, and a ? matches any
// character there, a padding blank included. So "*.SU?" matches "X.SU", and
// "*" alone matches only names without an extension.
#ifndef DOVRAKE_PLATFORM_DOS_WILDCARD_H_
#define DOVRAKE_PLATFORM_DOS_WILDCARD_H_

#include <string_view>

// True when the component holds ? or *.
bool HasWildcards(std::string_view component);

// True for names of the 8.3 form: 1 to 8 characters, then optionally a "."
// and at most 3 more, with no second ".".
bool IsEightDotThree(std::string_view name);

// True when name (of the 8.3 form) matches pattern, ignoring ASCII case.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The same in two steps, for matching one pattern against many names.
void LayOutPattern(std::string_view pattern, char laid_out[11]);
bool MatchesLaidOut(const char laid_out[11], std::string_view name);

#endif  // DOVRAKE_PLATFORM_DOS_WILDCARD_H_
