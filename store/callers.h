// Which program asks the running client to dial: who it is as the kernel and the desktop know
// it; and the programs the person let dial without the question.
#pragma once

#include "net/text.h"

namespace zv {

struct Caller {
    Text executable; // the program's file ("/usr/bin/kaddressbook"); empty when not known
    Text desktopId;  // its desktop entry ("org.kde.kaddressbook"), where one runs that file
    Text name;       // what the person knows it by (UTF-8): the entry's name, else the file's
    bool known() const { return !executable.empty(); }
};

// The program of a process: its executable as the kernel names it, and the desktop entry its
// launcher started it from (the application id of its systemd scope, or
// GIO_LAUNCHED_DESKTOP_FILE set for this very process) when that entry runs the same file. A
// process that has ended, or that is not this user's to look at, is not known.
Caller CallerOfProcess(int pid);

// The desktop entry of an id in the XDG data folders, or empty.
Text DesktopEntryPath(const Text& id);
// The application id a systemd unit name carries ("app-gnome-org.gnome.Contacts-1234.scope"
// gives "org.gnome.Contacts"), or empty.
Text ApplicationIdOfUnit(const Text& unit);

// The executables the person let dial without the question, in the order they were added.
TextList TrustedCallers();
bool IsTrusted(const Caller& caller);
// Adds a known caller's executable; an unknown caller is never trusted.
void Trust(const Caller& caller);
void ForgetTrustedCallers();

} // namespace zv
