// One client per user and display. The first start listens on a local socket in the user's
// runtime folder and holds a lock beside it for its whole life; a later start hands its
// command line to it and ends.
#pragma once

#include "gui/base/activation.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <list>

class QObject;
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
    struct Limits {
        int waitMs = 3000;       // how long a later start tries to reach the running client
        int idleMs = 2000;       // how long a connection may take to deliver its message
        int maxConnections = 16; // connections read at once; a new one closes the oldest
    };
    enum class Claimed {
        kFirst,      // this client runs: it listens (or, with no safe folder, runs on its own)
        kHandedOver, // the running client has the arguments
        kNoAnswer,   // a client lives but could not be reached in time; its socket is kept
    };

    SingleInstance();
    explicit SingleInstance(Limits limits);
    // A client that listened removes its socket and its lock.
    ~SingleInstance();
    // Each later start's hand-over reaches onHandOver once this start is the first. A socket
    // that no client holds the lock of (one left by a crash) is taken over.
    Claimed Claim(const Launch& mine, std::function<void(const Launch&)> onHandOver);
    // The socket's path for this user and display; empty when no safe folder can be had. The
    // lock is the same path with ".lock" added.
    static QString SocketPath();
    // Connections being read now.
    int OpenConnections() const { return static_cast<int>(connections_.size()); }

  private:
    class Connection;
    void Receive();
    void Accepted(int fd);
    void Pause();
    void Resume();
    bool Listen(const QByteArray& path);

    Limits limits_;
    int listener_ = -1;
    int lock_ = -1;
    int spare_ = -1; // kept to accept and close one connection when descriptors run out
    QByteArray socketPath_, lockPath_;
    unsigned long socketInode_ = 0;
    QObject* owner_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    std::list<Connection*> connections_; // oldest first
    std::function<void(const Launch&)> onHandOver_;
};

} // namespace zv
