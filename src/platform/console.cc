// Console output (placeholder).
#include "platform/console.h"

void WriteLine(std::string_view) {}
