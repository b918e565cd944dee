// One attached file under its two spellings: "C:\FILES\A.ZIP", as a DOS
// mailer reads a subject, and "/srv/fido/files/a.zip", as a reader on this
// host does, with DOVRAKE_DRIVE_C=/srv/fido. Whatever compares a subject
// with a file (the duplicate check, CLEANUP, dovrake-status) takes both.
//
// SubjectDosForm(subject): a host path (beginning "/") that a drive holds
// becomes its DOS path, upper-cased, as the DOS side names the file; the
// path is taken as written ("." by its text), so nothing on disk is looked
// at, except for a path with "..": that one is the DOS path of the file the
// kernel opens (a link before ".." leads elsewhere than the text says), or
// stays as it stands when that file does not exist. Any other subject, a
// host path on no drive included, is returned as it stands.
//
// SubjectDosFormByText(subject): the same by the text alone, ".." too, for
// CLEANUP, which keeps a bundle that either reading names.
//
// SameAttachedFile(a, b): a and b name one file, compared as the DOS side
// compares, blind to letter case.
//
// AttachedFileExists(subject): the file a subject names exists, the host
// form as the host opens it (a regular file), the DOS form through the
// drives.
#ifndef DOVRAKE_PLATFORM_RUN_SUBJECT_FILE_H_
#define DOVRAKE_PLATFORM_RUN_SUBJECT_FILE_H_

#include <string_view>

#include "text/text.h"

Text SubjectDosForm(std::string_view subject);

Text SubjectDosFormByText(std::string_view subject);

bool SameAttachedFile(std::string_view a, std::string_view b);

bool AttachedFileExists(const Text& subject);

#endif  // DOVRAKE_PLATFORM_RUN_SUBJECT_FILE_H_
