// A /tmp of the test process's own. The library works on the fixed marker
// path /tmp/FramerateAdjust, which belongs to the machine: a test that can
// create, remove or wait for it runs in a mount namespace of its own whose
// /tmp is a fresh tmpfs, so that test runs side by side on one machine
// neither meet there nor touch a user's marker.
#pragma once

#include <string>
#include <vector>

namespace isptest {

// Enters a new mount namespace (with a user namespace of its own when not
// privileged) and mounts an empty tmpfs on /tmp. Must run before the process
// starts any thread: a namespace is entered by the calling thread only, and
// a user namespace not at all once a second thread exists. Returns an empty
// string on success, else why /tmp is still the machine's.
std::string make_private_tmp();

// The outcome of make_private_tmp(): whether /tmp is private, and if not why.
bool has_private_tmp();
const std::string &private_tmp_problem();

// The source and build trees that lie under /tmp: kept visible in the
// private /tmp, and to be kept by whatever mounts a /tmp of its own again.
std::vector<std::string> trees_under_tmp();

}  // namespace isptest
