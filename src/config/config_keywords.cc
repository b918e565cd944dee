// The table of configuration keywords and the nearest of them to a word.
#include "config/config_keywords.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Every keyword ApplyConfigLine applies (config_line.cc).
constexpr std::string_view kKeywords[] = {
    "SYSOP",      "PRIMARY_ZONE",  "ADDRESS",    "NETMAIL",     "OUTBOUND",
    "DBRIDGE",    "LOG_FILE",      "LOCK_WAIT",  "INTL_ALWAYS", "MSGID",
    "KEEP_MSG_1", "OUTBOUND_ONLY", "MSG_READER",
};

// The edits (a character put in, taken out or changed) that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

bool IsConfigKeyword(std::string_view word) {
  return std::find(std::begin(kKeywords), std::end(kKeywords), word) !=
         std::end(kKeywords);
}

std::string_view NearestConfigKeyword(std::string_view word) {
  std::string_view best;
  std::size_t best_distance = 0;
  for (std::string_view keyword : kKeywords) {
    const std::size_t d = EditDistance(word, keyword);
    if (d * 3 > std::max(word.size(), keyword.size()))
      continue;
    if (best.empty() || d < best_distance) {
      best = keyword;
      best_distance = d;
    }
  }
  return best;
}
