// The program's version: in the banner, in the line of --version and in the
// tear line of the sysop's messages. The build takes the package's version
// from this line as well (CMakeLists.txt), so it is written here alone.
#ifndef DOVRAKE_MSG_VERSION_H_
#define DOVRAKE_MSG_VERSION_H_

#include <string_view>

inline constexpr std::string_view kVersion = "1.50";

#endif  // DOVRAKE_MSG_VERSION_H_
