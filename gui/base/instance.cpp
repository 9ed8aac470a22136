#include "gui/base/instance.h"

#include "store/names.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace zv {

namespace {

constexpr quint32 kMagic = 0x5a56434c;      // "ZVCL": a later start's command line
constexpr quint32 kQueryMagic = 0x5a564351; // "ZVCQ": a verb, which waits for its answer
constexpr qint64 kMaxMessage = 64 * 1024;
constexpr int kAcceptBatch = 64; // then the event loop runs again
constexpr int kPauseMs = 100;    // when no descriptor is left even to refuse one
constexpr int kRetryMs = 50;     // while the lock's holder is still starting to listen

// A folder of this user's that nobody else can enter, or false.
bool PrivateFolder(const QByteArray& path) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        if (::mkdir(path.constData(), 0700) != 0 || ::lstat(path.constData(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The display this client shows on, as a file name.
QString DisplayName() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) display = QStringLiteral("none");
    for (QChar& c : display)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-')) c = u'_';
    return display;
}

// The socket's address; false for a path too long for one.
bool Address(const QByteArray& name, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

// A connection to the client listening at the address, or -1 with errno saying why; a full
// queue holds the connect back at most waitMs.
int ConnectTo(const sockaddr_un& address, int waitMs) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    waitMs = std::max(waitMs, 1);
    const timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    int r;
    do
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Whether a connection that failed found no client at all, rather than a busy one.
bool NobodyThere(int error) {
    return error == ECONNREFUSED || error == ENOENT;
}

enum class Reached { kSent, kNobody, kBusy };

// Connects to a client listening on the path and hands it the message, waiting at most waitMs
// for room in its queue. kNobody: no socket, or nobody listens on it.
Reached HandOver(const QByteArray& path, const QByteArray& message, int waitMs) {
    sockaddr_un address;
    if (!Address(path, address)) return Reached::kNobody;
    const int fd = ConnectTo(address, waitMs);
    if (fd < 0) return NobodyThere(errno) ? Reached::kNobody : Reached::kBusy;
    // Connected: the message waits in the client's queue until it reads it.
    qsizetype sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(fd, message.constData() + sent,
                                 static_cast<size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (!(n < 0 && errno == EINTR))
            break;
    }
    ::close(fd);
    return sent == message.size() ? Reached::kSent : Reached::kBusy;
}

// The lock file, locked by this process, or -1 when another process holds it. A lock on a
// file that was removed meanwhile (by a client at its exit) does not count.
int TakeLock(const QByteArray& path, bool& held) {
    held = false;
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat locked, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        held = errno == EWOULDBLOCK;
    } else if (::fstat(fd, &locked) == 0 && ::stat(path.constData(), &named) == 0 &&
               locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
        return fd;
    }
    ::close(fd);
    return -1;
}

} // namespace

// One later start's connection: reads its message, at most kMaxMessage bytes, within idleMs.
// A query stays open until it is answered.
class SingleInstance::Connection : public QObject {
  public:
    Connection(int fd, SingleInstance& owner)
        : QObject(owner.owner_), fd_(fd), owner_(owner),
          notifier_(fd, QSocketNotifier::Read, this) {
        owner_.connections_.push_back(this);
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) pid_ = peer.pid;
        QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { Take(); });
        idle_.setSingleShot(true);
        QObject::connect(&idle_, &QTimer::timeout, this, [this] { Close(); });
        idle_.start(owner_.limits_.idleMs);
        Take();
    }
    ~Connection() override {
        if (fd_ >= 0) ::close(fd_);
    }
    // Closes the descriptor at once; the object goes when the event loop runs.
    void Close() {
        if (fd_ < 0) return;
        notifier_.setEnabled(false);
        idle_.stop();
        ::close(fd_);
        fd_ = -1;
        owner_.connections_.remove(this);
        owner_.queries_.remove(this);
        deleteLater();
    }
    // Writes the answer to a query and closes. The asking start reads it whole; a start that
    // has gone meanwhile gets nothing.
    void Reply(const QueryAnswer& answer) {
        if (fd_ < 0) return;
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << answer.error << answer.message << answer.value;
        qsizetype sent = 0;
        QElapsedTimer clock;
        clock.start();
        while (sent < out.size() && clock.elapsed() < owner_.limits_.idleMs) {
            const ssize_t n = ::send(fd_, out.constData() + sent,
                                     static_cast<size_t>(out.size() - sent), MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
            else if (n < 0 && errno == EAGAIN)
                QThread::msleep(1);
            else if (!(n < 0 && errno == EINTR))
                break;
        }
        Close();
    }

  private:
    void Take() {
        char buf[4096];
        bool ended = false;
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) {
                buffer_.append(buf, n);
                if (buffer_.size() > kMaxMessage) return Close();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        QDataStream in(buffer_);
        quint32 magic = 0;
        in >> magic;
        if (magic == kQueryMagic) return TakeQuery(in, ended);
        Launch handOver;
        in >> handOver.arguments >> handOver.token.xdg >> handOver.token.startupId;
        if (in.status() != QDataStream::Ok) {
            if (ended) Close(); // it ended before the message was whole
            return;             // more is on its way
        }
        auto onHandOver = owner_.onHandOver_;
        Close();
        if (magic == kMagic && onHandOver) onHandOver(handOver);
    }
    void TakeQuery(QDataStream& in, bool ended) {
        Query query;
        in >> query.method >> query.arguments;
        if (in.status() != QDataStream::Ok) {
            if (ended) Close();
            return;
        }
        query.pid = pid_;
        // Read whole: it waits for its answer now, however long the person takes.
        notifier_.setEnabled(false);
        idle_.stop();
        owner_.connections_.remove(this);
        if (!owner_.onQuery_) return Close();
        if (static_cast<int>(owner_.queries_.size()) >= kMaxQueries)
            return Reply({QString::fromLatin1(kBusyError), QStringLiteral("busy"), {}});
        owner_.queries_.push_back(this);
        QPointer<Connection> self = this;
        owner_.onQuery_(query, [self](const QueryAnswer& answer) {
            if (self) self->Reply(answer);
        });
    }
    int fd_;
    int pid_ = 0;
    SingleInstance& owner_;
    QSocketNotifier notifier_;
    QTimer idle_;
    QByteArray buffer_;
};

SingleInstance::SingleInstance() : SingleInstance(Limits()) {}

SingleInstance::SingleInstance(Limits limits) : limits_(limits) {}

SingleInstance::~SingleInstance() {
    delete owner_; // the connections
    delete notifier_;
    if (listener_ >= 0) {
        ::close(listener_);
        // Only the socket this client made: the lock kept anyone else from replacing it.
        struct stat st;
        if (::lstat(socketPath_.constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            st.st_ino == socketInode_)
            ::unlink(socketPath_.constData());
    }
    if (lock_ >= 0) {
        // Removed while still held: a start waiting on this file finds it gone and tries anew.
        ::unlink(lockPath_.constData());
        ::close(lock_);
    }
    if (spare_ >= 0) ::close(spare_);
}

QString SingleInstance::SocketPath() {
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || folder[0] != '/')
        folder = QByteArray("/tmp/") + names::kUserFolder + "-" + QByteArray::number(::geteuid());
    if (!PrivateFolder(folder)) return {};
    return QFile::decodeName(folder) + QLatin1Char('/') + QLatin1String(names::kUserFolder) +
           QLatin1Char('-') + DisplayName() + QStringLiteral(".socket");
}

SingleInstance::Claimed SingleInstance::Claim(const Launch& mine,
                                              std::function<void(const Launch&)> onHandOver,
                                              std::function<void(const Query&, Answer)> onQuery) {
    const QString socket = SocketPath();
    if (socket.isEmpty()) return Claimed::kFirst; // no safe place: this client runs on its own
    const QByteArray path = QFile::encodeName(socket);
    const QByteArray lockPath = path + ".lock";
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kMagic << mine.arguments << mine.token.xdg << mine.token.startupId;

    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = static_cast<int>(limits_.waitMs - clock.elapsed());
        bool held = false;
        const int lock = TakeLock(lockPath, held);
        if (lock >= 0) {
            // Nobody holds the lock. A socket there with a listener belongs to a client that
            // holds no lock (an earlier version): it still gets the arguments.
            const Reached reached = HandOver(path, message, std::max(left, 1));
            if (reached != Reached::kNobody) {
                ::close(lock);
                return reached == Reached::kSent ? Claimed::kHandedOver : Claimed::kNoAnswer;
            }
            lock_ = lock;
            lockPath_ = lockPath;
            onHandOver_ = std::move(onHandOver);
            onQuery_ = std::move(onQuery);
            if (!Listen(path)) { // this client runs on its own, and leaves the place to the next
                ::unlink(lockPath.constData());
                ::close(std::exchange(lock_, -1));
            }
            return Claimed::kFirst;
        }
        // A client holds the lock: it lives, and its socket is never taken.
        const Reached reached = HandOver(path, message, std::max(left, 1));
        if (reached == Reached::kSent) return Claimed::kHandedOver;
        if (!held && reached == Reached::kNobody && clock.elapsed() >= limits_.waitMs)
            return Claimed::kFirst; // no lock can be had at all: run, but take nothing
        if (clock.elapsed() >= limits_.waitMs) return Claimed::kNoAnswer;
        // Its holder may still be starting to listen.
        QThread::msleep(kRetryMs);
    }
}

SingleInstance::Asked SingleInstance::Ask(const Query& query, int waitMs, QueryAnswer& answer) {
    const QString socket = SocketPath();
    sockaddr_un address;
    if (socket.isEmpty() || !Address(QFile::encodeName(socket), address)) return Asked::kNobody;
    const int fd = ConnectTo(address, waitMs);
    if (fd < 0) return NobodyThere(errno) ? Asked::kNobody : Asked::kNoAnswer;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kQueryMagic << query.method << query.arguments;
    // The answer waits for the person (a dial's question): the whole wait is bounded, each
    // read and write by what is left of it.
    QElapsedTimer clock;
    clock.start();
    auto left = [&] {
        const qint64 ms = std::max<qint64>(1, waitMs - clock.elapsed());
        return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
    };
    qsizetype sent = 0;
    while (sent < message.size() && clock.elapsed() < waitMs) {
        const timeval wait = left();
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        const ssize_t n = ::send(fd, message.constData() + sent,
                                 static_cast<size_t>(message.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (!(n < 0 && errno == EINTR))
            break;
    }
    QByteArray reply;
    bool ended = false;
    while (sent == message.size() && clock.elapsed() < waitMs && reply.size() <= kMaxMessage) {
        const timeval wait = left();
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            reply.append(buf, n);
        } else if (n == 0) {
            ended = true;
            break;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            break;
        }
    }
    ::close(fd);
    QDataStream in(reply);
    in >> answer.error >> answer.message >> answer.value;
    return ended && in.status() == QDataStream::Ok ? Asked::kAnswered : Asked::kNoAnswer;
}

bool SingleInstance::Listen(const QByteArray& path) {
    sockaddr_un address;
    if (!Address(path, address)) return false;
    // Left by a client that ended without cleaning up: nobody holds the lock, nobody listens.
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    struct stat st;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRWXU) != 0 || ::listen(fd, 64) != 0 ||
        ::lstat(address.sun_path, &st) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    socketPath_ = path;
    socketInode_ = st.st_ino;
    spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    owner_ = new QObject;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { Receive(); });
    return true;
}

// Runs when descriptors may have run out: the sanitizer's check of a virtual table opens a
// descriptor of its own to read memory, and would take a sound object for a broken one.
#define ZV_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

ZV_NO_VPTR_CHECK void SingleInstance::Receive() {
    for (int i = 0; i < kAcceptBatch; ++i) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            Accepted(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        if ((errno == EMFILE || errno == ENFILE) && !connections_.empty()) {
            connections_.front()->Close(); // the oldest makes room
            continue;
        }
        if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
            // Not even one descriptor: the waiting connection is accepted with the spare one
            // and closed, so the queue drains instead of waking the loop again at once.
            ::close(spare_);
            const int refused = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (refused >= 0) ::close(refused);
            spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (refused >= 0 && spare_ >= 0) continue;
        }
        return Pause();
    }
}

ZV_NO_VPTR_CHECK void SingleInstance::Accepted(int fd) {
    if (static_cast<int>(connections_.size()) >= limits_.maxConnections)
        connections_.front()->Close();
    new Connection(fd, *this);
}

ZV_NO_VPTR_CHECK void SingleInstance::Pause() {
    notifier_->setEnabled(false);
    QTimer::singleShot(kPauseMs, notifier_, [this] { Resume(); });
}

ZV_NO_VPTR_CHECK void SingleInstance::Resume() {
    notifier_->setEnabled(true);
}

} // namespace zv
