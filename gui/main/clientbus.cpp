/*
 * Serves the client on the session bus as a virtual object. handleMessage sorts each incoming call
 * into the org.freedesktop.Application methods or the com.zorvane.Client1 methods, and answers
 * unknown members of the own interface with an error. It queues the rest to Handle, so they run
 * outside the bus's dispatch. Application calls go to ClientService and are answered at once or
 * after its decision; own-interface calls wait in waiting_ under a numbered id until the service's
 * reply callback answers them, and the destructor ends any still waiting. Events go out as signals
 * only once Serve has won the name, and the static HandOver and NameOwned serve a later start.
 */
#include "gui/main/clientbus.h"

#include "gui/base/remote.h"
#include "portal/dialnumber.h"
#include "store/names.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QPointer>
#include <unistd.h>

namespace zv {

namespace {

const QString kName = QLatin1String(names::kApplicationId);
const QString kPath = QLatin1String(bus::kObjectPath);
const QString kOwn = QLatin1String(bus::kInterface);
const QString kApplication = QLatin1String(bus::kApplication);
constexpr int kHandOverMs = 3000; // as long as a later start waits on the socket

// Returned whole for any path by introspect; it lists the same members and argument counts that
// handleMessage and Handle accept, and the two are kept in step.
const char* const kIntrospection = R"(  <interface name="org.freedesktop.Application">
    <method name="Activate">
      <arg type="a{sv}" name="platform_data" direction="in"/>
    </method>
    <method name="Open">
      <arg type="as" name="uris" direction="in"/>
      <arg type="a{sv}" name="platform_data" direction="in"/>
    </method>
    <method name="ActivateAction">
      <arg type="s" name="action_name" direction="in"/>
      <arg type="av" name="parameter" direction="in"/>
      <arg type="a{sv}" name="platform_data" direction="in"/>
    </method>
  </interface>
  <interface name="com.zorvane.Client1">
    <method name="Dial">
      <arg type="s" name="number" direction="in"/>
      <arg type="s" name="outcome" direction="out"/>
    </method>
    <method name="GetAccount">
      <arg type="a{sv}" name="account" direction="out"/>
    </method>
    <method name="GetForwarding">
      <arg type="a{sv}" name="forwarding" direction="out"/>
    </method>
    <method name="SelfTest">
      <arg type="as" name="findings" direction="out"/>
    </method>
    <method name="ListPlans">
      <arg type="a{sv}" name="plans" direction="out"/>
    </method>
    <method name="SwitchPlan">
      <arg type="s" name="name" direction="in"/>
      <arg type="s" name="outcome" direction="out"/>
    </method>
    <signal name="AccountChanged">
      <arg type="a{sv}" name="account"/>
    </signal>
    <signal name="SignedInChanged">
      <arg type="b" name="signed_in"/>
    </signal>
    <signal name="CallPlaced">
      <arg type="s" name="number"/>
      <arg type="s" name="outcome"/>
    </signal>
  </interface>
)";

// An a{sv} read from the bus arrives as an undemarshalled QDBusArgument, while a map built in the
// process is already a QVariantMap; both cases come out as a QVariantMap.
QVariantMap MapOf(const QVariant& v) {
    if (v.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

// The launcher's token that platform_data carries.
ActivationToken TokenOf(const QVariant& platformData) {
    // Missing keys give empty tokens, so a call whose platform_data is empty still activates, only
    // without a token.
    const QVariantMap data = MapOf(platformData);
    return {data.value(QStringLiteral("activation-token")).toString().toUtf8(),
            data.value(QStringLiteral("desktop-startup-id")).toString().toUtf8()};
}

// Only non-empty tokens are written, so an empty token hands over an empty a{sv}.
QVariantMap PlatformData(const ActivationToken& token) {
    QVariantMap data;
    if (!token.xdg.isEmpty())
        data.insert(QStringLiteral("activation-token"), QString::fromUtf8(token.xdg));
    if (!token.startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(token.startupId));
    return data;
}

// Unwraps the av list itself and then each QDBusVariant in it, so the service sees plain values
// such as the QString number of a dial action.
QVariantList ParametersOf(const QVariant& v) {
    QVariantList list;
    if (v.userType() == qMetaTypeId<QDBusArgument>())
        list = qdbus_cast<QVariantList>(v.value<QDBusArgument>());
    else
        list = v.toList();
    for (QVariant& p : list)
        if (p.userType() == qMetaTypeId<QDBusVariant>()) p = p.value<QDBusVariant>().variant();
    return list;
}

// The program behind a connection: its process through the bus's credentials, when it is
// this user's.
Caller CallerOf(const QDBusMessage& m, const QDBusConnection& bus) {
    // Asks the bus daemon about the sender's unique name: a blocking call of at most one second.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionCredentials"));
    ask << m.service();
    const QDBusMessage r = bus.call(ask, QDBus::Block, 1000);
    // Any failure, a missing entry or another user's uid gives an empty Caller rather than an
    // error, and the dial goes on without a known program.
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return {};
    const QVariantMap credentials = MapOf(r.arguments().front());
    const QVariant uid = credentials.value(QStringLiteral("UnixUserID"));
    const QVariant pid = credentials.value(QStringLiteral("ProcessID"));
    if (!uid.isValid() || uid.toUInt() != ::geteuid() || !pid.isValid()) return {};
    return CallerOfProcess(static_cast<int>(pid.toUInt()));
}

} // namespace

ClientBus::ClientBus(ClientService& service)
    : service_(service), bus_(QDBusConnection::sessionBus()) {}

// Waiting calls get an error reply before the name goes, so their callers do not run into a
// timeout; the service's callbacks for them later find no entry.
ClientBus::~ClientBus() {
    for (auto& [id, call] : waiting_)
        bus_.send(call.createErrorReply(QLatin1String(errors::kEnded),
                                        QStringLiteral("the client ended")));
    waiting_.clear();
    // Only a bus that won the name undoes the registration here; Serve itself took the object off
    // again when it lost or had no reply.
    if (!served_) return;
    service_.Listen(nullptr);
    bus_.interface()->unregisterService(kName);
    bus_.unregisterObject(kPath);
}

ClientBus::Served ClientBus::Serve() {
    if (!bus_.isConnected()) return Served::kNoBus;
    // The object first: the desktop's Activate that started this client arrives the moment the
    // name is ours.
    if (!bus_.registerVirtualObject(kPath, this)) return Served::kNoBus;
    // DontQueueService with DontAllowReplacement: losing the race gives kTaken at once, neither a
    // place in the queue nor a later takeover.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> r =
        bus_.interface()->registerService(kName, QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
    // A valid reply other than ServiceRegistered means another owner, and an invalid reply means
    // the bus failed; both take the object off the path again.
    if (!r.isValid() || r.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus_.unregisterObject(kPath);
        return r.isValid() ? Served::kTaken : Served::kNoBus;
    }
    served_ = true;
    // From here on the service's events reach the bus as signals.
    service_.Listen(this);
    return Served::kOwned;
}

bool ClientBus::NameOwned() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (!bus) return false;
    // An unanswered query counts as not owned.
    const QDBusReply<bool> owned = bus->isServiceRegistered(kName);
    return owned.isValid() && owned.value();
}

bool ClientBus::HandOver(const QStringList& arguments, const ActivationToken& token) {
    QString link;
    // arguments[0] is the program and is skipped; the loop stops at the first argument that is a
    // dial request and contains a colon, so a bare number is passed over.
    for (int i = 1; i < arguments.size() && link.isEmpty(); ++i) {
        const Text a = arguments.at(i).toUtf8().toStdString();
        if (DialRequestOf({a}).present && arguments.at(i).contains(QLatin1Char(':')))
            link = arguments.at(i);
    }
    QDBusMessage m = QDBusMessage::createMethodCall(kName, kPath, kApplication,
                                                    link.isEmpty() ? QStringLiteral("Activate")
                                                                   : QStringLiteral("Open"));
    if (!link.isEmpty()) m << QStringList{link};
    m << PlatformData(token);
    // Without auto-start the call can only reach a running owner, not start another client.
    m.setAutoStartService(false);
    // Blocks for at most kHandOverMs; only a method reply counts, while an error reply or a
    // timeout gives false.
    const QDBusMessage r = QDBusConnection::sessionBus().call(m, QDBus::Block, kHandOverMs);
    return r.type() == QDBusMessage::ReplyMessage;
}

QString ClientBus::introspect(const QString&) const {
    return QString::fromLatin1(kIntrospection);
}

bool ClientBus::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    const QString i = message.interface();
    static const QStringList application = {QStringLiteral("Activate"), QStringLiteral("Open"),
                                            QStringLiteral("ActivateAction")};
    static const QStringList own = {QStringLiteral("Dial"),          QStringLiteral("GetAccount"),
                                    QStringLiteral("GetForwarding"), QStringLiteral("SelfTest"),
                                    QStringLiteral("ListPlans"),     QStringLiteral("SwitchPlan")};
    // An empty interface is accepted for both sets, so a call naming only the member reaches the
    // set that has it; the two lists share no member.
    const bool ours = (i == kApplication || i.isEmpty()) && application.contains(message.member());
    const bool mine = (i == kOwn || i.isEmpty()) && own.contains(message.member());
    // Unknown members of the own interface are answered here; anything else not recognised goes
    // back to the bus unhandled.
    if (i == kOwn && !mine) {
        bus_.send(message.createErrorReply(QLatin1String(errors::kUnknownMethod),
                                           QStringLiteral("no such method")));
        return true;
    }
    if (!ours && !mine) return false; // the bus's own interfaces: introspection, ping
    // Outside the bus's dispatch: what it does may ask the person and wait.
    QPointer<ClientBus> self = this;
    // The queued lambda holds its own QDBusMessage and a guarded pointer, so if the ClientBus is
    // gone before the event loop runs it, nothing is handled.
    QMetaObject::invokeMethod(
        this,
        [self, message] {
            if (self) self->Handle(message);
        },
        Qt::QueuedConnection);
    return true;
}

void ClientBus::Handle(const QDBusMessage& m) {
    const QString member = m.member();
    const QVariantList args = m.arguments();
    auto invalid = [&] {
        bus_.send(m.createErrorReply(QLatin1String(errors::kInvalidArgs),
                                     QStringLiteral("wrong arguments")));
    };
    if (member == QLatin1String("Activate") || member == QLatin1String("Open") ||
        member == QLatin1String("ActivateAction")) {
        // Counts as in the introspection: Activate(a{sv}), Open(as, a{sv}), ActivateAction(s, av,
        // a{sv}); platform_data is always the last argument.
        const int expected = member == QLatin1String("Activate") ? 1
                             : member == QLatin1String("Open")   ? 2
                                                                 : 3;
        if (args.size() != expected) return invalid();
        const ActivationToken token = TokenOf(args.back());
        if (member == QLatin1String("ActivateAction")) {
            // ActivateAction is answered after the service has checked the action, so an unknown
            // action or wrong parameter reaches the caller as an error.
            const bool done =
                service_.ActivateAction(args.front().toString(), ParametersOf(args.at(1)), token);
            bus_.send(done ? m.createReply()
                           : m.createErrorReply(QLatin1String(errors::kInvalidArgs),
                                                QStringLiteral("no such action")));
            return;
        }
        // Answered before the client acts: what it does may ask the person.
        bus_.send(m.createReply());
        if (member == QLatin1String("Activate"))
            service_.Activate(token);
        else
            service_.Open(args.front().toStringList(), token);
        return;
    }
    // Each own-interface call gets a fresh id. The callback looks the message up by it, and when
    // it is already answered or cleared by the destructor nothing is sent, so a second run of the
    // callback sends no second reply.
    const int id = ++nextId_;
    waiting_.emplace(id, m);
    // Only Dial looks up the calling process; every other method gets an empty Caller.
    const Caller caller = member == QLatin1String("Dial") ? CallerOf(m, bus_) : Caller();
    QPointer<ClientBus> self = this;
    service_.Call(member, args, caller, [self, id](const ServiceAnswer& a) {
        if (!self) return;
        const auto it = self->waiting_.find(id);
        if (it == self->waiting_.end()) return;
        // An empty error name means success, and a.value becomes the reply's one argument.
        self->Answer(id, a.error.isEmpty() ? it->second.createReply(a.value)
                                           : it->second.createErrorReply(a.error, a.message));
    });
}

void ClientBus::Answer(int id, const QDBusMessage& reply) {
    // Erased before sending, so Waiting() no longer counts the call.
    waiting_.erase(id);
    bus_.send(reply);
}

void ClientBus::Emit(const char* signal, const QVariantList& arguments) {
    // Silent until Serve has won the name, which also covers a lost race and a missing bus.
    if (!served_) return;
    QDBusMessage s = QDBusMessage::createSignal(kPath, kOwn, QLatin1String(signal));
    s.setArguments(arguments);
    bus_.send(s);
}

void ClientBus::AccountChanged(const QVariantMap& account) {
    Emit("AccountChanged", {account});
}

void ClientBus::SignedInChanged(bool signedIn) {
    Emit("SignedInChanged", {signedIn});
}

void ClientBus::CallPlaced(const QString& number, const QString& outcome) {
    Emit("CallPlaced", {number, outcome});
}

} // namespace zv
