// Directory search (placeholder).
#include "platform/dir_search.h"

// Starting replaces the whole search, and each step then copies out the match at next and moves
// on.
void DirSearchStart(const Text&, uint8_t, DirSearch* search) {
  *search = DirSearch();
}
bool DirSearchNext(DirSearch* search, DirEntry* entry) {
  // At the end, *entry stays unchanged.
  if (search->next >= search->matches.size())
    return false;
  *entry = search->matches[search->next++];
  return true;
}
bool FileExists(const Text&) {
  return false;
}
Text PathSearch(const Text&, const Text&) {
  return Text();
}
Text CurrentDir() {
  return Text("C:\\");
}
