/*
 * Shows notices through the freedesktop notification service and routes the service's signals back
 * to the notice they concern. Send connects the three signals on first use and asks once whether
 * bodies take markup. It then sends Notify without waiting; a notice is kept in shown_ only when
 * the reply gives its id. OnToken, OnAction and OnClosed act only on ids in shown_, and OnClosed
 * drops both the notice and its token.
 */
#include "gui/base/notifier.h"

#include "gui/base/qtext.h"
#include "gui/base/sessionbus.h"
#include "store/names.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace zv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Bound on each blocking call in Ask. Available makes up to two calls, so it can hold its caller
// about two seconds when the bus is silent.
constexpr int kWaitMs = 1000;

// One call that waits at most kWaitMs; its answer, or nothing.
QVariantList Ask(const QString& service, const QString& path, const QString& interface,
                 const char* method, const QVariantList& args = {}) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(service, path, interface, QLatin1String(method));
    m.setArguments(args);
    const QDBusMessage r = QDBusConnection::sessionBus().call(m, QDBus::Block, kWaitMs);
    // An error reply and a timeout both give an empty list, which the callers read as no.
    return r.type() == QDBusMessage::ReplyMessage ? r.arguments() : QVariantList();
}

QVariantList AskBus(const char* method, const QVariantList& args = {}) {
    return Ask(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus"), method, args);
}

} // namespace

bool Notifier::Available() {
    if (!SessionBusNamed() || !QDBusConnection::sessionBus().isConnected()) return false;
    // A running owner is enough; otherwise the service still counts when the bus can start it on
    // demand.
    const QVariantList owned = AskBus("NameHasOwner", {kService});
    if (!owned.isEmpty() && owned.first().toBool()) return true;
    const QVariantList startable = AskBus("ListActivatableNames");
    return !startable.isEmpty() && startable.first().toStringList().contains(kService);
}

void Notifier::Listen() {
    if (listening_) return;
    listening_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                SLOT(OnAction(uint, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("ActivationToken"), this,
                SLOT(OnToken(uint, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                SLOT(OnClosed(uint, uint)));
}

void Notifier::Send(const Notice& notice, std::function<void()> failed) {
    Listen();
    // Asked once per Notifier: markup_ becomes 0 or 1, and a missing reply counts as no markup.
    if (markup_ < 0) {
        const QVariantList caps = Ask(kService, kPath, kService, "GetCapabilities");
        markup_ =
            !caps.isEmpty() && caps.first().toStringList().contains(QStringLiteral("body-markup"));
    }
    // Where the service reads markup, escaping keeps characters such as < and & shown as typed.
    const QString body = markup_ ? ToQ(notice.text).toHtmlEscaped() : ToQ(notice.text);
    QStringList actions;
    // Actions go as key and caption pairs; the key comes back in ActionInvoked and picks the
    // callback in OnAction.
    if (notice.activated) actions << QLatin1String(kClickKey) << U("打开");
    if (notice.action) actions << QLatin1String(kButtonKey) << ToQ(notice.actionCaption);
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QLatin1String(names::kApplicationId)},
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
    };
    QDBusMessage m =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // Notify's arguments in the standard's order: name, 0 to replace no earlier notice, icon,
    // summary, body, actions, hints, and -1 to let the service choose how long it stays.
    m << U(names::kApplicationName) << uint(0) << QLatin1String(names::kApplicationId)
      << ToQ(notice.title) << body << actions << hints << int(-1);
    // Not waited for: a service that is slow holds up no window.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(m, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice, failed = std::move(failed)](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                if (reply.isError()) {
                    if (failed) failed();
                    return;
                }
                // An error or the 5000 ms timeout runs failed instead, and the notice is never
                // kept, so no action can reach it.
                shown_[reply.value()] = notice;
            });
}

void Notifier::OnToken(uint id, const QString& token) {
    // A token for an id not yet in shown_ is dropped.
    if (shown_.count(id)) tokens_[id] = token.toUtf8();
}

void Notifier::OnAction(uint id, const QString& key) {
    const auto it = shown_.find(id);
    if (it == shown_.end()) return;
    const Notice notice = it->second; // what it runs may send another notice
    const QByteArray token = tokens_.count(id) ? tokens_[id] : QByteArray();
    // The window it brings forward, or the browser it starts, comes forward with the token.
    const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    // Set only around the callback and removed after it, so later launches carry no spent token;
    // on other platforms the environment is untouched.
    if (wayland && !token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token);
    if (key == QLatin1String(kClickKey) && notice.activated)
        notice.activated();
    else if (key == QLatin1String(kButtonKey) && notice.action)
        notice.action();
    if (wayland) qunsetenv("XDG_ACTIVATION_TOKEN");
}

void Notifier::OnClosed(uint id, uint) {
    shown_.erase(id);
    tokens_.erase(id);
}

} // namespace zv
