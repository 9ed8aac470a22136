#include "gui/base/instance.h"

#include "store/names.h"

#include <QDataStream>
#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zv {

namespace {

constexpr quint32 kMagic = 0x5a56434c; // "ZVCL"
constexpr qint64 kMaxMessage = 64 * 1024;
constexpr int kWaitMs = 2000;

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
bool Address(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

// Connects to a client listening on the path and hands it the message; each step waits at
// most kWaitMs.
bool HandOver(const QString& path, const QByteArray& message) {
    sockaddr_un address;
    if (!Address(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const timeval wait{kWaitMs / 1000, (kWaitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    int r;
    do
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return false;
    }
    // Connected, a client runs: the message goes out as far as it takes it in time.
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
    return true;
}

// One later start's connection: reads its message, at most kMaxMessage bytes.
class Connection : public QObject {
  public:
    Connection(int fd, std::function<void(const Launch&)> onHandOver, QObject* parent)
        : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read, this),
          onHandOver_(std::move(onHandOver)) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { Take(); });
        Take();
    }
    ~Connection() override { ::close(fd_); }

  private:
    void Take() {
        char buf[4096];
        bool ended = false;
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) {
                buffer_.append(buf, n);
                if (buffer_.size() > kMaxMessage) return Drop();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        QDataStream in(buffer_);
        quint32 magic = 0;
        Launch handOver;
        in >> magic >> handOver.arguments >> handOver.token.xdg >> handOver.token.startupId;
        if (in.status() != QDataStream::Ok) {
            if (ended) Drop(); // it ended before the message was whole
            return;            // more is on its way
        }
        ::shutdown(fd_, SHUT_RDWR);
        auto onHandOver = onHandOver_;
        Drop();
        if (magic == kMagic && onHandOver) onHandOver(handOver);
    }
    void Drop() {
        notifier_.setEnabled(false);
        deleteLater();
    }
    int fd_;
    QSocketNotifier notifier_;
    QByteArray buffer_;
    std::function<void(const Launch&)> onHandOver_;
};

// Holds an exclusive lock on a file while it lives; the system drops it when the process ends.
class FileLock {
  public:
    explicit FileLock(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                     0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }

  private:
    int fd_ = -1;
};

} // namespace

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
    delete notifier_;
    if (listener_ >= 0) ::close(listener_);
}

QString SingleInstance::SocketPath() {
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || folder[0] != '/')
        folder = QByteArray("/tmp/") + names::kUserFolder + "-" + QByteArray::number(::geteuid());
    if (!PrivateFolder(folder)) return {};
    return QFile::decodeName(folder) + QLatin1Char('/') + QLatin1String(names::kUserFolder) +
           QLatin1Char('-') + DisplayName() + QStringLiteral(".socket");
}

bool SingleInstance::Claim(const Launch& mine, std::function<void(const Launch&)> onHandOver) {
    const QString path = SocketPath();
    if (path.isEmpty()) return true; // no safe place: this client runs on its own
    // Two starts at the same moment: one listens, the other finds it.
    const FileLock lock(path + QStringLiteral(".lock"));
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kMagic << mine.arguments << mine.token.xdg << mine.token.startupId;
    if (HandOver(path, message)) return false;
    // Nobody answers: what is there was left by a client that ended without cleaning up.
    sockaddr_un address;
    if (!Address(path, address)) return true;
    ::unlink(address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return true;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRWXU) != 0 || ::listen(fd, 30) != 0) {
        ::close(fd);
        return true;
    }
    listener_ = fd;
    onHandOver_ = std::move(onHandOver);
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { Receive(); });
    return true;
}

void SingleInstance::Receive() {
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        new Connection(fd, onHandOver_, notifier_);
    }
}

} // namespace zv
