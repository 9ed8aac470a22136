// The keyring module, loaded when a remembered password is first read or written: the
// desktop's Secret Service (GNOME Keyring, KWallet) through QtKeychain. Each call waits at most
// the given time; user input waits meanwhile, so no handler runs inside it.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <qt6keychain/keychain.h>

namespace {

enum Result { kDone = 0, kNotFound = 1, kNoKeyring = 2 };

// A keyring is on the session bus, or the bus can start one.
bool KeyringOnBus(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const QStringList names = {QStringLiteral("org.freedesktop.secrets"),
                               QStringLiteral("org.kde.kwalletd6"),
                               QStringLiteral("org.kde.kwalletd5")};
    auto ask = [&](const char* method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QLatin1String(method));
        m.setArguments(args);
        return bus.call(m, QDBus::Block, timeoutMs);
    };
    for (const QString& name : names) {
        const QDBusMessage r = ask("NameHasOwner", {name});
        if (r.type() != QDBusMessage::ReplyMessage) return false; // the bus itself does not answer
        if (!r.arguments().isEmpty() && r.arguments().first().toBool()) return true;
    }
    const QDBusMessage r = ask("ListActivatableNames", {});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return false;
    const QStringList activatable = r.arguments().first().toStringList();
    for (const QString& name : names)
        if (activatable.contains(name)) return true;
    return false;
}

// One call on the session bus; an empty list when it got no answer.
QVariantList Ask(QDBusConnection& bus, const QString& service, const QString& path,
                 const char* interface, const char* method, const QVariantList& args,
                 int timeoutMs) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, QLatin1String(interface),
                                                    QLatin1String(method));
    m.setArguments(args);
    const QDBusMessage r = bus.call(m, QDBus::Block, timeoutMs);
    return r.type() == QDBusMessage::ReplyMessage ? r.arguments() : QVariantList();
}

// Whether the keyring keeps and gives passwords without asking the person first: the Secret
// Service's default collection exists and is unlocked. KWallet asks for itself when it is
// opened; it counts as ready.
bool KeyringReady(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    const QString service = QStringLiteral("org.freedesktop.secrets");
    auto owned = [&](const char* name) {
        const QVariantList r = Ask(bus, QStringLiteral("org.freedesktop.DBus"),
                                   QStringLiteral("/org/freedesktop/DBus"), "org.freedesktop.DBus",
                                   "NameHasOwner", {QLatin1String(name)}, timeoutMs);
        return !r.isEmpty() && r.first().toBool();
    };
    if (!owned("org.freedesktop.secrets") &&
        (owned("org.kde.kwalletd6") || owned("org.kde.kwalletd5")))
        return true;
    // Started by the bus when it is not running yet.
    const QVariantList alias =
        Ask(bus, service, QStringLiteral("/org/freedesktop/secrets"),
            "org.freedesktop.Secret.Service", "ReadAlias", {QStringLiteral("default")}, timeoutMs);
    if (alias.isEmpty()) return false;
    const QString collection = alias.first().value<QDBusObjectPath>().path();
    if (collection.isEmpty() || collection == QLatin1String("/")) return false;
    const QVariantList locked = Ask(
        bus, service, collection, "org.freedesktop.DBus.Properties", "Get",
        {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")}, timeoutMs);
    return !locked.isEmpty() && !locked.first().value<QDBusVariant>().variant().toBool();
}

// Runs the job and waits for it; a job that does not finish in time finishes on its own later.
Result Run(QKeychain::Job* job, int timeoutMs, const std::function<void()>& onFinished = {}) {
    QEventLoop loop;
    bool finished = false;
    // Tied to the loop: a job that finishes after the wait reaches nothing of this call.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        if (onFinished) onFinished();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(false);
    job->start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        job->setAutoDelete(true);
        return kNoKeyring;
    }
    const QKeychain::Error e = job->error();
    job->deleteLater();
    if (e == QKeychain::NoError) return kDone;
    if (e == QKeychain::EntryNotFound) return kNotFound;
    return kNoKeyring;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int zv_keyring_probe(int timeoutMs) {
    return KeyringOnBus(timeoutMs) ? 1 : 0;
}

// 1 when using the keyring asks the person nothing, 0 when it would ask first.
__attribute__((visibility("default"))) int zv_keyring_ready(int timeoutMs) {
    return KeyringReady(timeoutMs) ? 1 : 0;
}

// On kDone *out holds the password (UTF-8), to be released with zv_keyring_free.
__attribute__((visibility("default"))) int zv_keyring_read(const char* service, const char* account,
                                                           char** out, int timeoutMs) {
    *out = nullptr;
    auto* job = new QKeychain::ReadPasswordJob(QString::fromUtf8(service));
    job->setKey(QString::fromUtf8(account));
    QString text;
    const Result r = Run(job, timeoutMs, [&text, job] { text = job->textData(); });
    if (r == kDone) {
        QByteArray utf8 = text.toUtf8();
        *out = strdup(utf8.constData());
        // The copies this side made go as soon as the caller has its own.
        explicit_bzero(utf8.data(), static_cast<size_t>(utf8.size()));
        text.fill(QChar(0));
    }
    return r;
}

__attribute__((visibility("default"))) int
zv_keyring_write(const char* service, const char* account, const char* password, int timeoutMs) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromUtf8(service));
    job->setKey(QString::fromUtf8(account));
    job->setTextData(QString::fromUtf8(password));
    return Run(job, timeoutMs);
}

__attribute__((visibility("default"))) int zv_keyring_remove(const char* service,
                                                             const char* account, int timeoutMs) {
    auto* job = new QKeychain::DeletePasswordJob(QString::fromUtf8(service));
    job->setKey(QString::fromUtf8(account));
    const Result r = Run(job, timeoutMs);
    return r == kNotFound ? kDone : r;
}

// Wipes the password before the memory goes back.
__attribute__((visibility("default"))) void zv_keyring_free(char* p) {
    if (p) explicit_bzero(p, std::strlen(p));
    std::free(p);
}

} // extern "C"
