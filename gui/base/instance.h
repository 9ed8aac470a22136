// One client per user and display. The first start listens on a local socket in the user's
// runtime folder; a later start hands its command line to it and ends.
#pragma once

#include "gui/base/activation.h"

#include <QStringList>
#include <functional>

class QSocketNotifier;

namespace zv {

// A start of the program: its command line, and the launcher's token that lets the window of
// the client it is handed to come forward.
struct Launch {
    QStringList arguments;
    ActivationToken token;
};

class SingleInstance {
  public:
    SingleInstance();
    ~SingleInstance();
    // True when this start is the first: it now listens, and each later start's hand-over
    // reaches onHandOver. False when a running client took this start's. A socket left by a
    // client that crashed is taken over.
    bool Claim(const Launch& mine, std::function<void(const Launch&)> onHandOver);
    // The socket's path for this user and display; empty when no safe folder can be had.
    static QString SocketPath();

  private:
    void Receive();
    // A plain Unix socket watched by the event loop: the client needs no network module.
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void(const Launch&)> onHandOver_;
};

} // namespace zv
