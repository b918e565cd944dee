// The settings of this host, for the help text of the Unix spellings.
//
//   ... the help text ...
//   WriteHostHelp();   // an empty line, then the section, as console lines
//
// The section names the drive variables, MSG_READER, the strict exit status,
// LOG_FILE, LOCK_WAIT and the manual page. A failed write ends the run as every console
// line does.
#ifndef DOVRAKE_PLATFORM_RUN_HOST_HELP_H_
#define DOVRAKE_PLATFORM_RUN_HOST_HELP_H_

void WriteHostHelp();

#endif  // DOVRAKE_PLATFORM_RUN_HOST_HELP_H_
