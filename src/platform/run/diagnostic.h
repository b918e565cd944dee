// Lines on standard error: what the console lines leave out, for the sysop
// who reads the mail of cron or the journal of systemd. Standard output keeps
// exactly the console lines.
//
// Each line goes to standard error as "dovrake: " and the text, and into the
// run log. A failed write to standard error is ignored.
#ifndef DOVRAKE_PLATFORM_RUN_DIAGNOSTIC_H_
#define DOVRAKE_PLATFORM_RUN_DIAGNOSTIC_H_

#include <string>
#include <string_view>

#include "text/text.h"

void WriteDiagnostic(std::string_view line);

// After a stop or a warning that names a missing directory or file:
// "WHAT DOS: looked for HOST: REASON". A host path (beginning "/", the
// subject for a reader on this host) was looked for as it stands.
void ReportLookedFor(std::string_view what, const Text& dos_path);
// The same for a name looked for as it stands and then along the ";"-list
// of DOS directories path_list, as PathSearch looks.
void ReportLookedForAlongPath(std::string_view what, const Text& name,
                              const Text& path_list);

#endif  // DOVRAKE_PLATFORM_RUN_DIAGNOSTIC_H_
