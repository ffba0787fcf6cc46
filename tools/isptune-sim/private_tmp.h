// A /tmp of the run's own. The library works on the fixed marker path
// /tmp/FramerateAdjust, which belongs to the machine: a run plays the
// library in a mount namespace whose /tmp is a fresh tmpfs, so that no run
// touches a user's marker and runs side by side never meet there. Where no
// namespace can be made, the run falls back to the machine's /tmp with the
// marker moved aside and a lock (MarkerGuard).
#pragma once

#include <string>

namespace sim {

// Enters a new mount namespace (with a user namespace of its own when not
// privileged) and mounts an empty tmpfs on /tmp. Must run while the process
// has one thread. Returns "" on success, else why /tmp is still the
// machine's. Paths under /tmp opened before stay usable through their
// descriptors; the library must already be loaded.
std::string make_private_tmp();

}  // namespace sim
