// Whether there is a session bus to ask, known before anything connects to one.
#pragma once

namespace zv {

// A session bus to ask, found without connecting (nor starting one): the address in the
// environment, or the user bus socket that systemd keeps in the runtime folder.
bool SessionBusNamed();

} // namespace zv
