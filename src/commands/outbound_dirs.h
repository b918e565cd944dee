// The directories of a Binkley-style outbound and the node that each flow
// file in them names.
//
// Beside the configured outbound X, mailers and tossers keep
//   X.ZZZ                 the outbound of zone ZZZ (three hex digits, any
//                         case; X.002 on a zone-2 node is as good as X), and
//   D\NNNNMMMM.PNT        in X or in any X.ZZZ, the flow files of the points
//                         of node NNNN/MMMM, named 0000PPPP.?LO after the
//                         point and guarded by 0000PPPP.BSY in that directory.
//
// ListOutboundDirs gives X first, then its point directories, then each zone
// outbound in name order followed by its point directories. With only_own
// set (the OUTBOUND_ONLY keyword) it gives X alone. A zone outbound of zone
// 0 can name no node: it is left out, with a warning line. Directories that
// appear later in the run wait for the next run.
//
// Nothing is reached through a link below X's parent: X is found by its
// path, as configured, and every zone outbound and point directory through
// the directory held open above it, never following a link. One that is a
// link is left out with a warning line, and so is one that has been made a
// link when OpenOutboundDir opens it again. OpenOutboundDir holds the
// directory as NewFileDirOpen does (names: watched for a directory to make
// busy flags in); anything but kDosOk means that it is no longer there to
// work in.
//
// FlowFileAddress gives the node that a flow file's base name names in dir:
// false for a point flow file whose name holds no point of 0..32767, which
// the caller leaves alone.
#ifndef DOVRAKE_COMMANDS_OUTBOUND_DIRS_H_
#define DOVRAKE_COMMANDS_OUTBOUND_DIRS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "address/node_address.h"
#include "platform/files/new_file_dir.h"
#include "text/text.h"

struct OutboundDir {
  Text path;            // "C:\OUT", "C:\OUT.001", "C:\OUT\01180005.PNT"
  int zone = 0;         // the zone of every node named here
  bool points = false;  // a point directory of the node below
  int16_t net = 0;
  int16_t node = 0;
  // How it is reached from X's parent: the zone outbound's name there (and
  // its DOS path), then the point directory's name, as the host spells them;
  // empty where the step is not taken.
  std::string zone_host;
  Text zone_path;
  std::string point_host;
};

void ListOutboundDirs(const Text& outbound, int own_zone, bool only_own,
                      std::vector<OutboundDir>* dirs);
int OpenOutboundDir(const Text& outbound, const OutboundDir& dir, DirNames names,
                    NewFileDir* held);

bool FlowFileAddress(const OutboundDir& dir, const Text& base_name, NodeAddress* out);

#endif  // DOVRAKE_COMMANDS_OUTBOUND_DIRS_H_
