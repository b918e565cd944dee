// What a run of the program may do to a drive, checked from the outside:
// a picture of every entry before and after the run, and the promises that
// hold between the two whatever the input and whatever failed.
//
//  1. The run ended by itself: no signal, no sanitizer report, exit code 0
//     or the number of a run-time error report, which is then the last line.
//  2. Nothing is overwritten: every entry that was there is still there and
//     unchanged, except a flow file that was erased (or rewritten to hold
//     only its lines too long for a subject), a stale busy flag that was
//     taken over, a bundle cut to 0 bytes, and DBRIDGE.RSN left empty.
//  3. Nothing is lost: a flow file is erased (or rewritten) only when each
//     of its lines that fits a subject is a stored message (same 72 subject
//     bytes, net and node) on the drive, and a bundle is cut only when no
//     unsent message and no flow file left in place names it.
//  4. Nothing is half-written or doubled: every new entry is a message file
//     N.MSG of at least 190 bytes whose subject and destination no other
//     readable unsent message of its directory has, or DBRIDGE.RSN; no temporary
//     file or busy flag is left behind.
//
// A run that was killed (SIGKILL) can keep no promise about its own busy
// flag and temporary file; CheckOptions::killed lets those stay.
#ifndef DOVRAKE_TESTS_SUPPORT_DRIVE_STATE_H_
#define DOVRAKE_TESTS_SUPPORT_DRIVE_STATE_H_

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "address/node_address.h"
#include "support/e2e.h"
#include "text/text.h"

struct DriveEntry {
  char kind = 'f';    // f file, d directory, l symbolic link, p FIFO, o other
  mode_t mode = 0;    // permission bits
  std::string bytes;  // a file's contents, or what a link to a file holds
  std::string link;   // a link's target
  bool link_to_file = false;
};

// Relative path ("OUT/00680038.CLO") to entry.
using DriveSnapshot = std::map<std::string, DriveEntry>;

// Every entry under root, by its path relative to root.
DriveSnapshot TakeSnapshot(const std::string& root);

// The last part of a relative path, and all before its last "/" ("" for none).
std::string BaseName(const std::string& rel);
std::string DirName(const std::string& rel);

// s with its ASCII letters upper-cased.
std::string Upper(std::string s);

// NNNNMMMM.xLO in the 8.3 form, as the conversion's search finds it.
bool IsFlowFileName(const std::string& name);

// A name that ends in ".MSG", in either case, and begins with no dot.
bool IsMsgName(const std::string& name);

// The key of the duplicate check: the subject up to its first NUL, DestNode,
// DestNet low byte first, and the zone and point of the kludges, zone 0
// standing for the own zone of a message without INTL.
std::string MsgKey(const std::string& bytes);

// The key of a message for dest, whose Zone is 0 for the own zone.
std::string KeyOf(const Text& subject, const NodeAddress& dest);

// One line of a flow file as the conversion reads it: its bytes as they
// stand in the file, and its subject.
struct FlowFileLine {
  std::string raw;
  Text subject;
  // The subject can be sent: it fits a message's 71 characters and the line
  // was not cut on reading. (The lines here are DOS lines, sent blanks and
  // all; only a host's file name is held back for a blank or control byte.)
  bool fits = true;
};

// The lines of a flow file: Ctrl-Z characters where a line would begin are
// skipped; each line runs up to and with its LF or to the physical end; 255
// characters are kept; a Ctrl-Z that is the very last byte is dropped.
std::vector<FlowFileLine> FlowLines(const std::string& bytes);

// What a flow file that the conversion has dealt with may still hold: the
// lines that cannot be sent, byte for byte.
std::string KeptFlowBytes(const std::vector<FlowFileLine>& lines);

struct CheckOptions {
  // The configuration names C:\NETMAIL and C:\OUT, so that a bundle of OUT
  // cut while a message of NETMAIL or a flow file of OUT names it is a fault.
  bool standard_dirs = false;
  bool killed = false;       // the run was ended by SIGKILL on purpose
  bool fault = false;        // a system call was made to fail on purpose
  bool allow_temp = false;   // a leftover hidden temporary file is accepted
  bool quiet_error = false;  // a run-time error report may be missing
};

struct RunFigures {
  int messages_created = 0;
  int flow_files_erased = 0;
  int lines_verified = 0;
  int bundles_cut = 0;
};

// The problems found between the pictures before and after the run r,
// empty when every promise held; figures, when given, counts what the run did.
std::vector<std::string> CheckRun(const DriveSnapshot& before, const DriveSnapshot& after,
                                  const RunResult& r, const CheckOptions& opt,
                                  RunFigures* figures = nullptr);

#endif  // DOVRAKE_TESTS_SUPPORT_DRIVE_STATE_H_
