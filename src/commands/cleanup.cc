// CLEANUP: cuts the ARCmail bundles in the outbound directories to zero
// bytes once no unsent stored message attaches them any more.
//
// The run has three passes, and nothing is cut before the second is done:
//
//  1. Collect every bundle: a file in one of the outbound directories (the
//     outbound, its zone outbounds and point directories, outbound_dirs.h)
//     whose extension is a day (SU, MO, TU, WE, TH, FR, SA) and one digit;
//     directory by directory, Sunday's first in each.
//  2. Read the header of every stored message. An unsent message whose
//     subject is exactly a bundle's full path, ignoring case, strikes that
//     bundle from the list: the mailer has yet to send it. A message file
//     that cannot be opened or holds no whole header stops the run here.
//  3. Cut every bundle left that is not empty already, with a line for each.
//
// Message files are only read. The list has no fixed limit, so every bundle
// found is either kept or cut in the same run.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/bundle_file.h"
#include "commands/commands.h"
#include "commands/outbound_dirs.h"
#include "config/config.h"
#include "driver/finish_run.h"
#include "msg/msg_header.h"
#include "platform/block_file.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "text/text.h"
#include "text/text_utils.h"

namespace {

// Sunday first; each joins to the outbound directory with its backslash.
// "?" also matches no character at the end, so "*.SU?" finds 00680038.SU as
// well; the digit test below sets such names aside.
constexpr const char* kDayPatterns[] = {"\\*.SU?", "\\*.MO?", "\\*.TU?", "\\*.WE?",
                                        "\\*.TH?", "\\*.FR?", "\\*.SA?"};

// A bundle's name without directory, upper-cased; empty once struck. Struck
// entries keep their place, so the list order is the order of pass 3.
using BundleName = BoundedText<12>;

// What a subject is compared with: the directory, "\" and the name, cut to
// the 72 bytes a subject can hold.
using BundlePath = BoundedText<72>;

// The entries that carry one bundle path, in list order, and how many of them
// messages have struck so far. A path comes twice only if a search delivers
// one name twice; each unsent message then strikes the next of its entries,
// as a scan of the list from the top would.
struct PathEntries {
  std::vector<std::size_t> entries;
  std::size_t struck = 0;
};

struct BundleList {
  std::vector<Text> dirs;  // the outbound directories searched
  std::vector<BundleName> names;
  std::vector<std::size_t> dir_of;  // for each name, its directory in dirs
  // From bundle path to its entries, so that each message finds its bundle
  // at once, however many bundles and messages there are.
  std::unordered_map<std::string, PathEntries> by_path;
};

Text BundleFilePath(const Text& dir, const BundleName& name) {
  Text path = dir;
  path.Append('\\');
  path.Append(name);
  return path;
}

bool EndsInDigit(const Text& name) {
  Text last = RightStr(1, name);
  return last.view() >= "0" && last.view() <= "9";
}

void CollectBundles(std::size_t dir, BundleList* list) {
  for (const char* pattern : kDayPatterns) {
    Text search_path = list->dirs[dir];
    search_path.Append(pattern);
    DirSearch search;
    DirSearchStartNames(search_path, 0, &search);
    DirEntry match;
    while (DirSearchNext(&search, &match)) {
      if (!EndsInDigit(match.Name))
        continue;
      BundleName name = UpperCase(match.Name);
      BundlePath key = BundleFilePath(list->dirs[dir], name);
      list->by_path[std::string(key.view())].entries.push_back(list->names.size());
      list->names.push_back(name);
      list->dir_of.push_back(dir);
    }
  }
}

// Strikes the first entry not yet struck whose path the subject names.
void StrikeBundle(const Text& subject, BundleList* list) {
  auto it = list->by_path.find(std::string(subject.view()));
  if (it == list->by_path.end())
    return;
  PathEntries& same = it->second;
  if (same.struck == same.entries.size())
    return;
  list->names[same.entries[same.struck++]] = BundleName();
}

// Reads one message's header and lets it strike its bundle. The file is
// opened for reading and writing, as every message file is, and never
// written.
void CheckMessage(const DirSearch& search, const Text& msg_path, BundleList* list) {
  BlockFile f;
  if (BlockOpenFound(search, msg_path, &f) != kDosOk)
    RunError(kFileNotOpen, CodeSite(0x0A44, 0x0163));
  unsigned char bytes[kMsgHeaderSize];
  std::size_t got = 0;
  int rc = BlockRead(&f, bytes, kMsgHeaderSize, &got);
  if (rc != kDosOk)
    RunError(rc, CodeSite(0x0A44, 0x0188));
  MsgHeader header;
  MsgHeaderFromBytes(bytes, &header);

  Text subject;
  for (std::size_t i = 0; i < sizeof(header.Subject) && header.Subject[i] != '\0'; ++i) {
    subject.Append(header.Subject[i]);
  }
  subject = UpperCase(subject);
  if ((header.Attribute & kMsgSent) == 0)
    StrikeBundle(subject, list);

  rc = BlockClose(&f);
  if (rc != kDosOk)
    RunError(rc, CodeSite(0x0A44, 0x01D2));
}

void StrikeWantedBundles(BundleList* list) {
  Text search_path = g_config.NetMailDir;
  search_path.Append("\\*.MSG");
  DirSearch search;
  DirSearchStartNames(search_path, 0, &search);
  DirEntry match;
  while (DirSearchNext(&search, &match)) {
    Text msg_path = g_config.NetMailDir;
    msg_path.Append('\\');
    msg_path.Append(match.Name);
    CheckMessage(search, msg_path, list);
  }
}

void TruncateLeftBundles(const BundleList& list) {
  for (std::size_t i = 0; i < list.names.size(); ++i) {
    const BundleName& name = list.names[i];
    if (name.empty())
      continue;
    Text path = BundleFilePath(list.dirs[list.dir_of[i]], name);
    // 0 is a bundle cut by an earlier run, -1 one that cannot be opened
    // (read-only, or no regular file): both stay as they are, silently.
    if (FileSizeOf(path) > 0) {
      Text line("Truncating ");
      line.Append(path);
      WriteLine(line.view());
      TruncateFile(path);
    }
  }
}

}  // namespace

void CleanupSentBundles() {
  std::vector<OutboundDir> dirs;
  ListOutboundDirs(g_config.OutboundDir, g_config.PrimaryZone, g_config.OutboundOnly,
                   &dirs);
  BundleList list;
  WriteEmptyLine();
  for (const OutboundDir& dir : dirs) {
    Text line("Searching ");
    line.Append(dir.path);
    line.Append(" for sent mail packets...");
    WriteLine(line.view());
    list.dirs.push_back(dir.path);
  }
  WriteEmptyLine();

  for (std::size_t dir = 0; dir < list.dirs.size(); ++dir)
    CollectBundles(dir, &list);
  StrikeWantedBundles(&list);
  TruncateLeftBundles(list);
  FinishRun();
}
