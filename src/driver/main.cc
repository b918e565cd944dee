// Program entry: the settings read once from the environment, the platform
// set up by them, and the run on the host's arguments as DOS splits them.
#include "driver/startup.h"
#include "platform/dos/command_line.h"
#include "platform/run/run_control.h"
#include "platform/run/settings.h"

int main(int argc, char** argv) {
  InitPlatform(ReadSettings());
  RunProgram(ReadCommandLine(argc, argv));
}
