// One client per user and display. The first start listens on a local socket in the user's
// runtime folder and holds a lock beside it for its whole life; a later start hands its
// command line to it and ends.
#pragma once

#include "gui/base/activation.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>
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

// A verb of a later start: a method of the running client with its arguments, and the process
// that asks (as the kernel names it).
struct Query {
    QString method;
    QVariantList arguments;
    int pid = 0;
};
// The answer to a query: the error's name (empty when there is none), its text, the value.
struct QueryAnswer {
    QString error, message;
    QVariant value;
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
    // A query reaches onQuery with the function that answers it, once, now or later; an answer
    // after the asking start has gone, or after this client ended, goes nowhere.
    using Answer = std::function<void(const QueryAnswer&)>;
    Claimed Claim(const Launch& mine, std::function<void(const Launch&)> onHandOver,
                  std::function<void(const Query&, Answer)> onQuery = {});

    // A later start's verb: asks the client listening on this user's and display's socket and
    // waits at most waitMs for its answer.
    enum class Asked { kAnswered, kNobody, kNoAnswer };
    static Asked Ask(const Query& query, int waitMs, QueryAnswer& answer);
    // Queries waiting for their answer; a query past kMaxQueries is answered busy at once.
    int WaitingQueries() const { return static_cast<int>(queries_.size()); }
    static constexpr int kMaxQueries = 16;
    static constexpr const char* kBusyError = "com.zorvane.Client1.Error.Busy";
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
    std::list<Connection*> queries_;     // read, waiting for their answer
    std::function<void(const Launch&)> onHandOver_;
    std::function<void(const Query&, Answer)> onQuery_;
};

} // namespace zv
