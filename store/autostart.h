// Starting the client with the desktop: an XDG autostart entry in the user's config folder.
#pragma once

#include "net/text.h"
#include "store/settings.h"

namespace zv {

// $XDG_CONFIG_HOME/autostart/<application id>.desktop.
Text AutostartPath(const EnvLookup& env = SystemEnv);
// True when the entry is there.
bool AutostartEnabled(const Text& entryPath);
// Writes an entry that starts the executable as any start does (its windows shown), or
// removes it; true when the entry is then as asked.
bool SetAutostart(const Text& entryPath, bool on, const Text& executable);
// The desktop entry's text (UTF-8).
Text AutostartEntry(const Text& executable);

} // namespace zv
