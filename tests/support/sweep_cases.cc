// What the fault and crash sweeps run; see sweep_cases.h.
#include "support/sweep_cases.h"

namespace sweep {

namespace {

// Builds the table of runs and the table of faults that the sweeps combine. Each setup lambda
// calls Node first and then adds its own files, while "send-with" uses Node alone, so each drive
// has NEWS.ZIP and NOTE.TXT for SEND and BOMB to name. A setup and the expected lists beside it
// belong together: a path or node number changed in one must change in the other.
void Node(const TempDrive& d) {
  MakeNode(d);
  d.MakeDir("FILES");
  d.Write("FILES/NEWS.ZIP", "zip");
  d.Write("NOTE.TXT", Crlf({"Hello", "Bye"}));
}

}  // namespace

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> s;
  s.push_back({"convert",
               {},
               [](const TempDrive& d) {
                 Node(d);
                 d.Write("NETMAIL/5.MSG", StoredMsgBytes("C:\\OLD.ZIP", 1, 2, 0x0591));
                 // A flow file's name gives the node in hex: 00680038 is 0x0068 = 104 and 0x0038 =
                 // 56. The leading "#" is no part of the expected subject.
                 d.Write("OUT/00680038.CLO",
                         Crlf({"#C:\\OUT\\00680038.SU0", "C:\\FILES\\A.ZIP"}));
                 // Lower-case name, mixed line ends and a "^" prefix, all expected to convert like
                 // the plain form.
                 d.Write("OUT/0068003a.hlo", "^C:\\FILES\\B.ZIP\r\nC:\\FILES\\C.ZIP\n");
                 // A line too long for a subject stays, alone, in its flow file.
                 d.Write("OUT/01180001.FLO", "C:\\FILES\\" + std::string(70, 'L') +
                                                 ".ZIP\r\nC:\\FILES\\D.ZIP");
               },
               {{"C:\\OUT\\00680038.SU0", 104, 56},
                {"C:\\FILES\\A.ZIP", 104, 56},
                {"C:\\FILES\\B.ZIP", 104, 58},
                {"C:\\FILES\\C.ZIP", 104, 58},
                {"C:\\FILES\\D.ZIP", 280, 1}},
               {},
               {}});
  s.push_back({"send-with",
               {"SEND", "1:104/56", "C:\\FILES\\NEWS.ZIP", "WITH", "NOTE.TXT"},
               Node,
               {{"C:\\FILES\\NEWS.ZIP", 104, 56, 1}},
               {},
               {}});
  s.push_back({"bomb-with",
               {"BOMB", "HUBS", "C:\\FILES\\NEWS.ZIP", "WITH", "NOTE.TXT"},
               [](const TempDrive& d) {
                 Node(d);
                 // Only the entries between BOMB_TAG HUBS and the next tag are expected to get a
                 // message, so 1:100/1 gets none.
                 d.Write("BOMB.LST", Crlf({"BOMB_TAG HUBS", "1:234/56 Joe Smith CRASH",
                                           "1:234/57", "2:500/1 Ann Bell IMMEDIATE",
                                           "BOMB_TAG OTHERS", "1:100/1 HOLD"}));
               },
               {{"C:\\FILES\\NEWS.ZIP", 234, 56, 1},
                {"C:\\FILES\\NEWS.ZIP", 234, 57, 1},
                {"C:\\FILES\\NEWS.ZIP", 500, 1}},
               {},
               {}});
  s.push_back({"cleanup",
               {"CLEANUP"},
               [](const TempDrive& d) {
                 Node(d);
                 // The attribute words of these two messages differ only in bit 0x0008. The bundle
                 // of the message without it is expected to be kept, the other to be cut.
                 d.Write("NETMAIL/1.MSG",
                         StoredMsgBytes("C:\\OUT\\00680038.SU0", 104, 56, 0x0593));
                 d.Write("NETMAIL/2.MSG",
                         StoredMsgBytes("C:\\OUT\\00680038.MO1", 104, 56, 0x059B));
                 d.Write("OUT/00680038.SU0", "bundle one");
                 d.Write("OUT/00680038.MO1", "bundle two");
                 // Named by no message and no flow file, so it is expected to be cut.
                 d.Write("OUT/00680039.TU2", "bundle three");
                 // A node that was busy when the conversion ran: its flow
                 // file still wants its bundle.
                 d.Write("OUT/00680039.WE3", "bundle four");
                 d.Write("OUT/00680039.FLO", Crlf({"#C:\\OUT\\00680039.WE3"}));
               },
               {},
               {"OUT/00680038.MO1", "OUT/00680039.TU2"},
               {"OUT/00680038.SU0", "OUT/00680039.WE3"}});
  return s;
}

// The extern declaration in the header gives this const object external linkage; without that
// include it would be local to this file.
const std::vector<Fault> kFaults = {
    {"write", "error=ENOSPC"},        {"writev", "error=ENOSPC"},
    {"fsync", "error=EIO"},           {"linkat", "error=EACCES"},
    {"linkat", "error=EPERM"},        {"linkat", "error=EXDEV"},
    {"renameat2", "error=EACCES"},    {"unlink", "error=EACCES"},
    {"unlinkat", "error=EACCES"},     {"openat", "error=EACCES"},
    {"openat", "error=EOPNOTSUPP"},   {"ftruncate", "error=EIO"},
    {"write", "signal=KILL"},         {"fsync", "signal=KILL"},
    {"linkat", "signal=KILL"},        {"renameat2", "signal=KILL"},
    {"unlink", "signal=KILL"},        {"unlinkat", "signal=KILL"},
    {"openat", "signal=KILL"},        {"ftruncate", "signal=KILL"},
    {"writev", "signal=KILL"},        {"write", "error=ENOSPC", true},
    {"fsync", "error=EIO", true},     {"linkat", "error=EACCES", true},
    {"linkat", "error=EPERM", true},  {"renameat2", "error=EACCES", true},
    {"unlink", "error=EACCES", true}, {"write", "signal=KILL", true},
    {"fsync", "signal=KILL", true},   {"linkat", "signal=KILL", true},
    {"unlink", "signal=KILL", true},
};

}  // namespace sweep
