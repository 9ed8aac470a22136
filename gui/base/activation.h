// A window brought forward with the launcher's leave: a desktop lets a program's window take the
// keyboard when the person just started the program from its menu or a link, and tells the
// program so by a token in the environment.
#pragma once

#include <QByteArray>

class QWidget;

namespace zv {

// The launcher's token: XDG_ACTIVATION_TOKEN under Wayland, DESKTOP_STARTUP_ID (the startup
// notification's id) under X11; either may be empty.
struct ActivationToken {
    QByteArray xdg;
    QByteArray startupId;
    bool empty() const { return xdg.isEmpty() && startupId.isEmpty(); }
};

// The token this process was started with. Read it before the application object exists: Qt's
// X11 plugin takes DESKTOP_STARTUP_ID out of the environment.
ActivationToken LauncherToken();

// Activates the window with the token: under Wayland through the environment variable Qt reads
// when a window asks to be activated; under X11 by asking the window manager with the time of
// the person's start (the "_TIME" part of the id) and ending the launcher's startup
// notification. Without a token, or elsewhere, as activateWindow() does.
void ComeForward(QWidget* window, const ActivationToken& token);

// The time a startup notification id carries ("..._TIME<number>"), or 0.
unsigned long StartupTime(const QByteArray& startupId);

} // namespace zv
