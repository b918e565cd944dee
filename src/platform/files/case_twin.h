// Whether a directory holds a name in another letter case than the one
// about to be made (643.msg beside 643.MSG), asked of the directory itself
// at that moment, not of a listing read earlier.
#ifndef DOVRAKE_PLATFORM_FILES_CASE_TWIN_H_
#define DOVRAKE_PLATFORM_FILES_CASE_TWIN_H_

#include <string>

// True when an entry of the directory held open as dir_fd (when dir_fd is -1:
// of the absolute host directory dir) has a name equal to host_name without
// regard to ASCII case but not equal to it. Each other spelling is looked up
// by name; a name of more than kTwinLetters letters is compared with a fresh
// listing instead.
constexpr int kTwinLetters = 6;
bool CaseTwinExists(int dir_fd, const std::string& dir, const std::string& host_name);

#endif  // DOVRAKE_PLATFORM_FILES_CASE_TWIN_H_
