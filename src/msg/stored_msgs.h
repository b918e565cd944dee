// The stored messages of a NetMail directory, read in one walk: for each
// ordinary file *.MSG, its number and its header; and the number after the
// highest. The writer's numbering and duplicate index, CLEANUP and
// dovrake-status all read the directory through here.
//
// Calling sequence:
//
//   NewFileDir dir;                     // held open (new_file_dir.h)
//   StoredMsgWalk walk;
//   StoredMsgWalkStart(&dir, checked, &walk);   // the names: no file opened
//   NextStoredNumber(walk)                      // numbering needs no more
//   StoredMsgFile m;
//   while (StoredMsgWalkNext(&walk, &m)) ...    // one header at a time
//
// Or, without a held directory, ReadNextMsgNumber(dir).
//
// The names are those the directory held when it was opened, in no
// particular order: a caller that reports the first failure in directory
// order compares the names (StoredNameBefore). Nothing here ends the run.
#ifndef DOVRAKE_MSG_STORED_MSGS_H_
#define DOVRAKE_MSG_STORED_MSGS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "msg/msg_header.h"
#include "platform/files/new_file_dir.h"
#include "text/text.h"

// One stored message as the walk found it. OpenError is kDosOk or why the
// file could not be opened for reading and writing; ReadError, for one that
// opened, kDosOk (Header holds its header) or why its 190 bytes could not
// be read (kDiskReadError for a shorter file). In an unchecked walk, a file
// whose header cannot be read is then checked as a checked walk would have
// opened it, and OpenError tells that.
struct StoredMsgFile {
  DirText Name;  // upper-cased: 12.MSG
  int16_t Number = 0;
  int OpenError = 0;
  int ReadError = 0;
  MsgHeader Header;
};

struct StoredMsgWalk {
  NewFileDir* dir = nullptr;
  bool checked = false;
  std::vector<HeldMatch> names;
  std::size_t next = 0;
};

// checked: every file is opened as BlockOpen opens it (no read-only file, no
// special file); unchecked: as it comes, which spares a look at each.
void StoredMsgWalkStart(NewFileDir* dir, bool checked, StoredMsgWalk* walk);
bool StoredMsgWalkNext(StoredMsgWalk* walk, StoredMsgFile* m);

// The number of a stored name: the part before its first "." as StrToInt
// reads it, so 007.MSG is 7, $1F.MSG 31, and a name that is no number 0.
int16_t StoredMsgNumber(const DirText& name);

// One more than the highest number of the walk's names, or 1 when there is
// none (after 32767 comes -32768: no number left).
int16_t NextStoredNumber(const StoredMsgWalk& walk);
// The same for the NetMail directory dir, opened and closed here; 1 when it
// cannot be opened.
int16_t ReadNextMsgNumber(const DirText& dir);

// Directory order: the byte order of the upper-cased names.
bool StoredNameBefore(const DirText& a, const DirText& b);

#endif  // DOVRAKE_MSG_STORED_MSGS_H_
