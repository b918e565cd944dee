// The short section on the Linux settings that --help prints after the help
// text: what a sysop sets on this host beside the configuration file.
#include "platform/run/host_help.h"

#include <string_view>

#include "platform/run/console.h"

void WriteHostHelp() {
  static constexpr std::string_view kLines[] = {
      "",
      "On Linux:",
      "",
      "Drives       DOVRAKE_DRIVE_C=/srv/fido makes /srv/fido drive C: (without it,",
      "             C: is /); DOVRAKE_DRIVE_D to DOVRAKE_DRIVE_Z make drives D: to Z:",
      "MSG_READER   DOS or HOST in the configuration file: subjects with DOS paths",
      "             for a DOS mailer (the default), or with host paths for a tosser",
      "             or mailer on this host",
      "Exit status  DOVRAKE_EXIT_STATUS=strict: every stop exits non-zero, with a",
      "             status of its kind (without it, 0 as on DOS)",
      "LOG_FILE     /var/log/dovrake/dovrake.log in the configuration file: each",
      "             run appends its lines to that log",
      "LOCK_WAIT    seconds a run waits for another run on the NetMail directory",
      "             (600 without it); then it stops, naming the process that holds it",
      "Manual       man dovrake",
  };
  for (std::string_view line : kLines)
    WriteLine(line);
}
