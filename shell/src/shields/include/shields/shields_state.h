#pragma once
// The shields commands' bodies over the engine's process-wide content blocker.
#include <string>

#include "shell/shields_status.h"

namespace shields {

// Read one after the other, each under its own source's lock: the rule
// counts of the last build, the counters, the switch and the log.
shell::ShieldsStatus shields_state();

// Switches content blocking on or off; nothing before a blocker is installed.
void set_shields_enabled(bool on);

}  // namespace shields
