// CLEANUP: cuts the ARCmail bundles in the outbound directories to zero
// bytes once nothing still wants to send them.
//
// The run has three passes, and nothing is cut before the second is done:
//
//  1. Collect every bundle: a file in one of the outbound directories (the
//     outbound, its zone outbounds and point directories, outbound_dirs.h)
//     whose extension is a day (SU, MO, TU, WE, TH, FR, SA) and one digit;
//     directory by directory, Sunday's first in each. A zone outbound or
//     point directory that is a link is left alone, with a warning line;
//     every directory, flow file and bundle below the outbound is opened
//     through the directory held above it, never through a link.
//  2. Strike from the list every bundle that is still to be sent:
//     a. read the header of every stored message; an unsent message whose
//        subject is exactly a bundle's full path, ignoring case, strikes
//        every entry of that path (a bundle and its namesake in another
//        letter case both stay). A NetMail directory that cannot be read, or
//        a message file that cannot be opened or holds no whole header,
//        stops the run here;
//     b. read every flow file still in the outbound directories (one that
//        the conversion passed over, its node busy): a line that names a
//        bundle as the conversion would send it (its mark stripped, a host
//        path as its DOS path: flow_subject.h) strikes it too. A directory
//        whose flow files cannot be listed, or a flow file that cannot be
//        read (a link, a FIFO or a device under its name included), stops
//        the run here.
//  3. Cut every bundle left that is not empty already, with a line for each,
//     unless a live program holds a busy flag in its directory: then a line
//     says it is kept, and a later run cuts it.
//     A bundle with a second name (a hard link) is never cut: the file under
//     that other name, perhaps outside the outbound, would be emptied too.
//
// Message and flow files are only read. The list has no fixed limit, so
// every bundle found is either kept or cut in the same run.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "commands/bundle_file.h"
#include "commands/busy_flag.h"
#include "commands/commands.h"
#include "commands/flow_reader.h"
#include "commands/flow_subject.h"
#include "commands/outbound_dirs.h"
#include "config/config.h"
#include "msg/msg_header.h"
#include "msg/stored_msgs.h"
#include "platform/dos/dir_search.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/host_failure.h"
#include "platform/dos/host_file.h"
#include "platform/files/block_file.h"
#include "platform/files/new_file_dir.h"
#include "platform/files/shared_dir.h"
#include "platform/files/shared_file.h"
#include "platform/files/text_file.h"
#include "platform/run/console.h"
#include "platform/run/run_error.h"
#include "platform/run/subject_file.h"
#include "text/text.h"
#include "text/text_utils.h"

namespace {

// Sunday first; each is searched for in the outbound directory held open.
// "?" also matches no character at the end, so "*.SU?" finds 00680038.SU as
// well; the digit test below sets such names aside.
constexpr const char* kDayPatterns[] = {"*.SU?", "*.MO?", "*.TU?", "*.WE?",
                                        "*.TH?", "*.FR?", "*.SA?"};

// A bundle's name without directory, upper-cased; empty once struck. Struck
// entries keep their place, so the list order is the order of pass 3.
using BundleName = BoundedText<12>;

// What a subject is compared with: the directory, "\" and the name, cut to
// the 72 bytes a subject can hold.
using BundlePath = BoundedText<72>;

// The entries that carry one bundle path, in list order. A path comes twice
// when the outbound holds one name in two letter cases (00680038.SU0 and
// 00680038.su0); which of the two a message attaches cannot be told, so a
// message strikes them all.
struct PathEntries {
  std::vector<std::size_t> entries;
};

struct BundleList {
  Text outbound;                  // the configured one
  std::vector<OutboundDir> dirs;  // the outbound directories searched
  // For each directory, whether a pass found it gone (or made a link): the
  // passes after it leave it alone, with no second warning.
  std::vector<bool> gone;
  std::vector<BundleName> names;
  std::vector<std::string> hosts;   // for each name, as the host spells it
  std::vector<std::size_t> dir_of;  // for each name, its directory in dirs
  // From bundle path to its entries, so that each message finds its bundle
  // at once, however many bundles and messages there are.
  std::unordered_map<std::string, PathEntries> by_path;
  // From the file each bundle is, every link resolved, to its entries: made
  // at the first subject that is a host path, for one that names a bundle
  // through another way in (a spool that the outbound reaches by a link).
  bool real_known = false;
  std::unordered_map<std::string, PathEntries> by_real;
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

// Every directory is opened anew for each pass, through the directories
// above it and never through a link; one that is no longer there (or has
// been made a link) gives nothing to this pass or the later ones.
bool OpenForPass(std::size_t dir, BundleList* list, NewFileDir* held) {
  if (list->gone[dir])
    return false;
  // Nothing is made here, so the names need no watch.
  if (OpenOutboundDir(list->outbound, list->dirs[dir], DirNames::kNone, held) == kDosOk)
    return true;
  list->gone[dir] = true;
  return false;
}

void CollectBundles(std::size_t dir, BundleList* list) {
  NewFileDir held;
  if (!OpenForPass(dir, list, &held))
    return;
  std::vector<std::string> hosts;
  for (const char* pattern : kDayPatterns) {
    ListSharedNames(held, Text(pattern), &hosts);
    for (const std::string& host : hosts) {
      const SharedName match = SharedNameOfHost(host);
      if (!EndsInDigit(match.dos))
        continue;
      BundleName name = match.dos;
      BundlePath key = BundleFilePath(list->dirs[dir].path, name);
      list->by_path[std::string(key.view())].entries.push_back(list->names.size());
      list->names.push_back(name);
      list->hosts.push_back(host);
      list->dir_of.push_back(dir);
    }
  }
  NewFileDirClose(&held);
}

// Strikes every entry whose path the upper-cased subject names.
void StrikeBundle(const Text& subject, BundleList* list) {
  auto it = list->by_path.find(std::string(subject.view()));
  if (it == list->by_path.end())
    return;
  for (std::size_t entry : it->second.entries)
    list->names[entry] = BundleName();
}

// Strikes the bundle that subject names in either spelling: its DOS path,
// or a host path (subject_file.h), read as written, by its text, as the
// kernel opens it, and as the very file it is (a host path that no drive
// holds may reach a bundle that the outbound reaches through a link), so
// that a bundle named either way by a message for a reader on this host is
// kept.
void StrikeNamed(const Text& subject, BundleList* list) {
  StrikeBundle(UpperCase(subject), list);
  if (subject.empty() || subject.At(1) != '/')
    return;
  StrikeBundle(UpperCase(SubjectDosForm(subject.view())), list);
  StrikeBundle(UpperCase(SubjectDosFormByText(subject.view())), list);
  Text dos;
  if (DosPathOfHostFile(subject, &dos) == HostFile::kDosPath)
    StrikeBundle(dos, list);
  if (!list->real_known) {
    list->real_known = true;
    for (std::size_t i = 0; i < list->names.size(); ++i) {
      const std::string real =
          RealPathOfDos(BundleFilePath(list->dirs[list->dir_of[i]].path, list->names[i]));
      if (!real.empty())
        list->by_real[real].entries.push_back(i);
    }
  }
  auto it = list->by_real.find(RealPathOfHost(subject));
  if (it == list->by_real.end())
    return;
  for (std::size_t entry : it->second.entries)
    list->names[entry] = BundleName();
}

// The failure that stops the run before anything is cut: of the message
// files that cannot be read, the first in directory order.
struct MsgFailure {
  bool any = false;
  DirText name;
  int code = 0;
  uint32_t site = 0;
  HostFailure host;
};

void NoteMsgFailure(const DirText& name, int code, uint32_t site, MsgFailure* f) {
  if (f->any && !StoredNameBefore(name, f->name))
    return;
  f->any = true;
  f->name = name;
  f->code = code;
  f->site = site;
  f->host = LastHostFailure();
}

// Reads every message's header, in the one walk of the NetMail directory,
// and lets each unsent one strike its bundle. The files are opened for
// reading and writing, as every message file is, and never written.
void StrikeWantedBundles(const DirText& netmail, BundleList* list) {
  // An unreadable directory is no empty one: every bundle would be cut.
  NewFileDir dir;
  int listed = NewFileDirOpen(Text(netmail), &dir);
  if (listed == kDosOk)
    listed = NewFileDirListError(dir);
  if (listed != kDosOk)
    RunError(listed, kSiteCleanupNetMailList);
  MsgFailure failure;
  StoredMsgWalk walk;
  StoredMsgWalkStart(&dir, true, &walk);
  StoredMsgFile m;
  while (StoredMsgWalkNext(&walk, &m)) {
    if (m.OpenError != kDosOk) {
      NoteMsgFailure(m.Name, kFileNotOpen, kSiteCleanupMsgOpen, &failure);
    } else if (m.ReadError != kDosOk) {
      NoteMsgFailure(m.Name, m.ReadError, kSiteCleanupMsgRead, &failure);
    } else if ((m.Header.Attribute & kMsgSent) == 0) {
      Text subject;
      for (std::size_t i = 0; i < sizeof(m.Header.Subject) && m.Header.Subject[i] != '\0';
           ++i)
        subject.Append(m.Header.Subject[i]);
      StrikeNamed(subject, list);
    }
  }
  NewFileDirClose(&dir);
  if (failure.any) {
    NoteHostFailure(failure.host);
    RunError(failure.code, failure.site);
  }
}

// Lets every line of one flow file strike the bundle it names. A flow file
// that vanished since the search has been converted or sent. One that cannot
// be read (refused, or no regular file that could be read safely) may list
// bundles a mailer still sends: the run stops before anything is cut.
void CheckFlowFile(const NewFileDir& dir, const SharedName& flow, BundleList* list) {
  FlowReader reader;
  FileId opened;
  int rc = FlowReaderOpenIn(dir, flow, &reader, &opened);
  if (rc == kFileNotFound || rc == kPathNotFound)
    return;
  if (rc != kDosOk)
    RunError(rc, kSiteCleanupFlowOpen);
  FlowLine line;
  while (FlowReaderNext(&reader, &line)) {
    Text flags, subject;
    const FlowSubject what = FlowLineSubject(line.line, false, &flags, &subject);
    if (what == FlowSubject::kSend || what == FlowSubject::kSendHost)
      StrikeNamed(subject, list);
  }
  if (reader.error != kDosOk)
    RunError(reader.error, reader.error_site);
  rc = TextClose(&reader.file);
  if (rc != kDosOk)
    RunError(rc, kSiteCleanupFlowClose);
}

void StrikeListedBundles(std::size_t dir, BundleList* list) {
  NewFileDir held;
  if (!OpenForPass(dir, list, &held))
    return;
  std::vector<std::string> hosts;
  // FIFOs and devices too, which an ordinary search leaves out: what one
  // under a flow file's name would list cannot be read, so it stops the run.
  const int rc = ListSharedNames(held, Text("*.?LO"), &hosts, kAttrSystem);
  // A directory that cannot be read is no empty one: what its flow files
  // list would be cut.
  if (rc != kDosOk)
    RunError(rc, kSiteCleanupFlowList);
  for (const std::string& host : hosts)
    CheckFlowFile(held, SharedNameOfHost(host), list);
  NewFileDirClose(&held);
}

void TruncateLeftBundles(BundleList* list, CommandTally* tally) {
  NewFileDir held;
  std::size_t held_dir = list->dirs.size();  // none yet
  bool opened = false;
  for (std::size_t i = 0; i < list->names.size(); ++i) {
    const BundleName& name = list->names[i];
    const std::size_t dir = list->dir_of[i];
    if (name.empty())
      continue;
    if (dir != held_dir) {
      NewFileDirClose(&held);
      held_dir = dir;
      opened = OpenForPass(dir, list, &held);
    }
    if (!opened)
      continue;
    SharedName bundle;
    bundle.dos = name;
    bundle.host = list->hosts[i];
    // 0 is a bundle cut by an earlier run, -1 one that cannot be opened
    // (read-only, or no regular file): both stay as they are, silently.
    if (FileSizeOf(held, bundle) <= 0)
      continue;
    // A tosser packing a bundle, or a mailer sending one, holds its node's
    // flag while the bundle is not yet named by any message or flow file:
    // it waits for a run that finds the directory free. The flags are looked
    // at anew for each bundle, right before it would be cut.
    Text flag;
    if (FindHeldBusyFlag(held, &flag)) {
      Text line("Busy flag ");
      line.Append(flag);
      line.Append(" held, keeping ");
      line.Append(BundleFilePath(list->dirs[dir].path, name));
      WriteLine(line.view());
      continue;
    }
    Text line("Truncating ");
    line.Append(BundleFilePath(list->dirs[dir].path, name));
    WriteLine(line.view());
    TruncateFile(held, bundle);
    ++tally->BundlesCut;
  }
  NewFileDirClose(&held);
}

}  // namespace

void CleanupSentBundles(const Config& cfg, CommandTally* tally) {
  BundleList list;
  list.outbound = cfg.OutboundDir;
  ListOutboundDirs(cfg.OutboundDir, cfg.PrimaryZone, cfg.OutboundOnly, &list.dirs);
  WriteEmptyLine();
  for (const OutboundDir& dir : list.dirs) {
    Text line("Searching ");
    line.Append(dir.path);
    line.Append(" for sent mail packets...");
    WriteProgressLine(line.view());
  }
  WriteEmptyLine();

  list.gone.assign(list.dirs.size(), false);
  for (std::size_t dir = 0; dir < list.dirs.size(); ++dir)
    CollectBundles(dir, &list);
  StrikeWantedBundles(cfg.NetMailDir, &list);
  for (std::size_t dir = 0; dir < list.dirs.size(); ++dir)
    StrikeListedBundles(dir, &list);
  TruncateLeftBundles(&list, tally);
}
