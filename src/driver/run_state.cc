// The one run-wide state record.
#include "driver/run_state.h"

RunState g_run;
