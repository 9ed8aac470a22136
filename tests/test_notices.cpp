// Notices through the desktop's notification service, and the tray's balloon where there is
// none. Runs on a private session bus (dbus-run-session), with a stand-in for the service.
#include "gui/base/notifier.h"
#include "gui/base/qtext.h"
#include "tests/support/window_fixture.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>

using namespace zv;

namespace {

// org.freedesktop.Notifications as a desktop runs it: keeps what Notify was given and answers
// with an id; its signals are sent by the test.
class StandInService : public QDBusVirtualObject {
  public:
    // Keeps the service's own connection so Emit sends signals from the peer that owns the
    // notifications name.
    explicit StandInService(QDBusConnection bus) : bus_(bus) {}
    // Notify records its arguments and answers with id 7, or with an error when refuse is set.
    // GetCapabilities answers too. Any other member returns false, so the bus treats it as
    // unhandled.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        if (m.member() == QLatin1String("Notify")) {
            calls.push_back(m.arguments());
            bus.send(refuse ? m.createErrorReply(QDBusError::Failed, QStringLiteral("refused"))
                            : m.createReply(QVariant::fromValue(uint(7))));
        } else if (m.member() == QLatin1String("GetCapabilities")) {
            // Reporting "actions" and "body" tells the caller that this service can show buttons
            // and body text.
            bus.send(m.createReply(QStringList{QStringLiteral("actions"), QStringLiteral("body")}));
        } else {
            return false;
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    // Signals go out on the service's connection with the standard path and interface, so they
    // look as a desktop's own signals would.
    void Emit(const char* signal, const QVariantList& args) {
        QDBusMessage s = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QLatin1String(signal));
        s.setArguments(args);
        bus_.send(s);
    }
    std::vector<QVariantList> calls;
    bool refuse = false;

  private:
    QDBusConnection bus_;
};

TEST(Notices, GoToTheDesktopsServiceWithTheProgramsNameAndButtons) {
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    DesktopPlatform platform;
    EXPECT_FALSE(platform.CanNotify()) << "no service and no notification area yet";

    QDBusConnection serviceBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
    StandInService service(serviceBus);
    ASSERT_TRUE(serviceBus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                                 &service));
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(platform.CanNotify());

    int paid = 0, forward = 0, unseen = 0;
    // The three callbacks are counted separately: the "充值" button counts paid, a click on the
    // notice counts forward, and a notice nobody saw counts unseen.
    platform.Notify({Gbk("余额不足"), Gbk("当前余额 3.20 元"), Gbk("充值"), [&] { ++paid; },
                     [&] { ++forward; }, [&] { ++unseen; }});
    ZV_WAIT(service.calls.size() == 1u);
    const QVariantList& a = service.calls[0];
    // Notify carries eight arguments: app name, replaced id, icon, summary, body, actions, hints
    // and timeout.
    ASSERT_EQ(a.size(), 8);
    EXPECT_EQ(a[0].toString(), U("Zorvane 一号通")) << "the name the menu shows";
    EXPECT_EQ(a[2].toString(), QStringLiteral("com.zorvane.Client")) << "the program's icon";
    EXPECT_EQ(a[3].toString(), U("余额不足"));
    EXPECT_EQ(a[4].toString(), U("当前余额 3.20 元"));
    // Actions are key and label pairs: "default" is a click on the notice and "action" is its
    // single button.
    EXPECT_EQ(a[5].toStringList(), (QStringList{QStringLiteral("default"), U("打开"),
                                                QStringLiteral("action"), U("充值")}));
    const QVariantMap hints = qdbus_cast<QVariantMap>(a[6]);
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(),
              QStringLiteral("com.zorvane.Client"));

    // Its button and a click on it reach back into the program; another notice's do not.
    service.Emit("ActionInvoked", {uint(8), QStringLiteral("action")});
    service.Emit("ActionInvoked", {uint(7), QStringLiteral("action")});
    ZV_WAIT(paid == 1);
    // A token arriving before the click must not be left in XDG_ACTIVATION_TOKEN afterwards.
    service.Emit("ActivationToken", {uint(7), QStringLiteral("token")});
    service.Emit("ActionInvoked", {uint(7), QStringLiteral("default")});
    ZV_WAIT(forward == 1);
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN")) << "left for others";
    service.Emit("NotificationClosed", {uint(7), uint(2)});
    // Fixed waits are used because the check is that nothing happens, so there is no condition to
    // wait on.
    QTest::qWait(50);
    service.Emit("ActionInvoked", {uint(7), QStringLiteral("default")});
    QTest::qWait(50);
    EXPECT_EQ(forward, 1) << "a closed notice's click";
    EXPECT_EQ(unseen, 0);

    // A service that does not take it, and no notification area: the notice was not seen.
    service.refuse = true;
    // The error reply arrives asynchronously, so unseen rises only after a wait.
    platform.Notify({Gbk("x"), Gbk("y"), {}, {}, {}, [&] { ++unseen; }});
    ZV_WAIT(unseen == 1);

    serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    EXPECT_FALSE(platform.CanNotify());
    // With no service the platform does not call Notify, unseen rises at once without waiting, and
    // calls stays at 2.
    platform.Notify({Gbk("x"), Gbk("y"), {}, {}, {}, [&] { ++unseen; }});
    EXPECT_EQ(unseen, 2);
    EXPECT_EQ(service.calls.size(), 2u) << "sent to a service that is gone";
}

} // namespace
