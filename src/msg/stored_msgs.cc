// The walk of the stored messages; see stored_msgs.h.
//
// The names come from the one read of the directory that its open makes,
// kept in a flat table; the walk adds nothing per name but the look at the
// file it is asked to open.
#include "msg/stored_msgs.h"

#include <string_view>

#include "platform/dos/dos_error.h"
#include "platform/files/block_file.h"
#include "text/text_utils.h"

namespace {

int16_t Following(int16_t n) {
  return static_cast<int16_t>(static_cast<uint16_t>(n) + 1);
}

}  // namespace

void StoredMsgWalkStart(NewFileDir* dir, bool checked, StoredMsgWalk* walk) {
  walk->dir = dir;
  walk->checked = checked;
  walk->next = 0;
  NewFileDirMatches(*dir, "*.MSG", &walk->names);
}

bool StoredMsgWalkNext(StoredMsgWalk* walk, StoredMsgFile* m) {
  if (walk->next >= walk->names.size())
    return false;
  const HeldMatch& name = walk->names[walk->next++];
  m->Name = name.dos;
  m->Number = StoredMsgNumber(name.dos);
  m->ReadError = kDosOk;
  BlockFile f;
  m->OpenError = NewFileDirOpenMatch(*walk->dir, name, walk->checked, &f);
  if (m->OpenError != kDosOk)
    return true;
  unsigned char bytes[kMsgHeaderSize];
  std::size_t got = 0;
  m->ReadError = BlockRead(&f, bytes, sizeof bytes, &got);
  if (m->ReadError == kDosOk) {
    MsgHeaderFromBytes(bytes, &m->Header);
  } else if (!walk->checked) {
    m->OpenError = BlockCheckOpened(&f);
  }
  BlockClose(&f);
  return true;
}

int16_t StoredMsgNumber(const DirText& name) {
  // Most names are a number up to 32767 and ".MSG": read at once, as
  // StrToInt reads them.
  const std::string_view n = name.view();
  std::size_t digits = 0;
  int value = 0;
  while (digits < n.size() && digits < 5 && n[digits] >= '0' && n[digits] <= '9')
    value = value * 10 + (n[digits++] - '0');
  if (digits >= 1 && digits < n.size() && n[digits] == '.' && value <= 32767)
    return static_cast<int16_t>(value);
  const std::size_t dot = n.find('.');
  const Text base = dot == std::string_view::npos
                        ? Text(name)
                        : LeftStr(static_cast<uint8_t>(dot), Text(name));
  return StrToInt(base);
}

int16_t NextStoredNumber(const StoredMsgWalk& walk) {
  int16_t highest = 0;
  for (const HeldMatch& m : walk.names) {
    const int16_t v = StoredMsgNumber(m.dos);
    if (v > highest)
      highest = v;
  }
  // 32767 + 1 wraps to -32768, which the writer takes as no number left.
  return Following(highest);
}

int16_t ReadNextMsgNumber(const DirText& dir) {
  NewFileDir held;
  if (NewFileDirOpen(Text(dir), &held) != kDosOk)
    return 1;
  StoredMsgWalk walk;
  StoredMsgWalkStart(&held, false, &walk);
  const int16_t next = NextStoredNumber(walk);
  NewFileDirClose(&held);
  return next;
}

bool StoredNameBefore(const DirText& a, const DirText& b) {
  return a.view() < b.view();
}
