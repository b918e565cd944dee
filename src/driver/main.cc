// Program entry: hand the host's arguments to the platform layer and run.
#include "driver/startup.h"
#include "platform/run/run_control.h"

int main(int argc, char** argv) {
  InitPlatform(argc, argv);
  RunProgram();
}
