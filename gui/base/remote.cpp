/*
 * Lets a command-line verb reach the running client and turns its answer into output and an exit
 * status. AskRunningClient uses the session bus when it is named and connected, else the
 * single-instance socket. Both paths fill the same RemoteAnswer: whether a client was reached, its
 * error name and message, and its value. Account and forwarding reports travel as string-keyed
 * maps, built by the Values functions and rebuilt by the From functions. RunVerb sends the verb
 * with a timeout suited to its command, reports failures on stderr, and prints the formatted
 * answer.
 */
#include "gui/base/remote.h"

#include "gui/base/instance.h"
#include "gui/base/sessionbus.h"
#include "store/names.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <cstdio>

namespace zv {

namespace {

// Text here is taken as UTF-8: fromStdString and toStdString both convert through UTF-8, with no
// GBK step.
QString Q(const Text& utf8) {
    return QString::fromStdString(utf8);
}
Text T(const QVariant& v) {
    return v.toString().toStdString();
}

// An absent number leaves no key, and NumberOf then gives nullopt, so a missing number survives
// the round trip instead of turning into 0.
void PutNumber(QVariantMap& m, const char* key, const std::optional<long long>& n) {
    if (n) m.insert(QLatin1String(key), qlonglong(*n));
}
std::optional<long long> NumberOf(const QVariantMap& m, const char* key) {
    const auto it = m.find(QLatin1String(key));
    if (it == m.end()) return std::nullopt;
    return it->toLongLong();
}

// What the bus gives as a nested argument, as the plain values the socket carries.
QVariant Unwrapped(const QVariant& v) {
    // Nested maps and string lists come through the bus as QDBusArgument; plain values pass
    // unchanged.
    if (v.userType() != qMetaTypeId<QDBusArgument>()) return v;
    const auto arg = v.value<QDBusArgument>();
    if (arg.currentSignature() == QLatin1String("a{sv}")) {
        QVariantMap map = qdbus_cast<QVariantMap>(arg);
        // Each value of a map may itself be nested, so it is unwrapped in turn.
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = Unwrapped(*it);
        return map;
    }
    if (arg.currentSignature() == QLatin1String("as")) return qdbus_cast<QStringList>(arg);
    // Any other nested signature is returned still wrapped.
    return v;
}

RemoteAnswer AskOverBus(const QString& method, const QVariantList& args, int timeoutMs) {
    QDBusMessage m = QDBusMessage::createMethodCall(QLatin1String(names::kApplicationId),
                                                    QLatin1String(bus::kObjectPath),
                                                    QLatin1String(bus::kInterface), method);
    m.setArguments(args);
    // A verb asks the client that runs; it starts none.
    m.setAutoStartService(false);
    const QDBusMessage r = QDBusConnection::sessionBus().call(m, QDBus::Block, timeoutMs);
    RemoteAnswer a;
    if (r.type() == QDBusMessage::ReplyMessage) {
        a.reached = Reached::kAnswered;
        // A reply without arguments leaves value empty.
        if (!r.arguments().isEmpty()) a.value = Unwrapped(r.arguments().front());
        return a;
    }
    const QString error = r.errorName();
    // No owner of the client's name means no client runs.
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        a.reached = Reached::kNoClient;
    } else if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
               error == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
               error == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
               error.isEmpty()) {
        // Silence, a timeout, a lost connection or an unnamed error: a client may run, but it gave
        // no answer.
        a.reached = Reached::kNoAnswer;
    } else {
        // Any other named error is the client's own answer, passed on as error and message.
        a.reached = Reached::kAnswered;
        a.error = error;
        a.message = r.errorMessage();
    }
    return a;
}

RemoteAnswer AskOverSocket(const QString& method, const QVariantList& args, int timeoutMs) {
    QueryAnswer answer;
    RemoteAnswer a;
    switch (SingleInstance::Ask({method, args}, timeoutMs, answer)) {
    case SingleInstance::Asked::kNobody:
        a.reached = Reached::kNoClient;
        return a;
    case SingleInstance::Asked::kNoAnswer:
        a.reached = Reached::kNoAnswer;
        return a;
    case SingleInstance::Asked::kAnswered:
        break;
    }
    a.reached = Reached::kAnswered;
    a.error = answer.error;
    a.message = answer.message;
    a.value = answer.value;
    return a;
}

// Ten seconds for most verbs; dial and plan wait ten minutes, and self-test three.
int TimeoutOf(Command command) {
    switch (command) {
    case Command::kDial: // the person answers the question first
    case Command::kPlan:
        return 10 * 60 * 1000;
    case Command::kSelfTest: // two requests, each up to its deadline
        return 3 * 60 * 1000;
    default:
        return 10 * 1000;
    }
}

bool Print(const Text& text, FILE* to) {
    std::fputs(text.c_str(), to);
    // False when the stream cannot be flushed, as when stdout is a closed pipe; RunVerb then ends
    // with kExitFailure.
    return std::fflush(to) == 0;
}

} // namespace

bool UseSessionBus() {
    return SessionBusNamed() && QDBusConnection::sessionBus().isConnected();
}

RemoteAnswer AskRunningClient(const QString& method, const QVariantList& arguments, int timeoutMs) {
    return UseSessionBus() ? AskOverBus(method, arguments, timeoutMs)
                           : AskOverSocket(method, arguments, timeoutMs);
}

// read-at travels as a 64-bit count; the three optional counts are added only when known.
QVariantMap AccountValues(const AccountReport& r) {
    QVariantMap m{{QStringLiteral("name"), Q(r.name)},
                  {QStringLiteral("balance"), Q(r.balance)},
                  {QStringLiteral("free-minutes"), Q(r.freeMinutes)},
                  {QStringLiteral("used-minutes"), Q(r.usedMinutes)},
                  {QStringLiteral("read-at"), qlonglong(r.readAt)}};
    PutNumber(m, "balance-fen", r.balanceFen);
    PutNumber(m, "free-minute-count", r.freeMinuteCount);
    PutNumber(m, "used-minute-count", r.usedMinuteCount);
    return m;
}

AccountReport AccountReportFrom(const QVariantMap& m) {
    AccountReport r;
    r.name = T(m.value(QStringLiteral("name")));
    r.balance = T(m.value(QStringLiteral("balance")));
    r.freeMinutes = T(m.value(QStringLiteral("free-minutes")));
    r.usedMinutes = T(m.value(QStringLiteral("used-minutes")));
    r.readAt = static_cast<std::time_t>(m.value(QStringLiteral("read-at")).toLongLong());
    r.balanceFen = NumberOf(m, "balance-fen");
    r.freeMinuteCount = NumberOf(m, "free-minute-count");
    r.usedMinuteCount = NumberOf(m, "used-minute-count");
    return r;
}

QVariantMap ForwardingValues(const ForwardingReport& r) {
    QStringList numbers, memos;
    for (const ForwardingReport::Number& n : r.numbers) {
        numbers << Q(n.number);
        memos << Q(n.memo);
    }
    // Numbers and memos go as two parallel lists, and each setting as a top-level key beside them.
    QVariantMap m{{QStringLiteral("numbers"), numbers},
                  {QStringLiteral("memos"), memos},
                  {QStringLiteral("read-at"), qlonglong(r.readAt)}};
    for (const auto& [key, value] : r.settings)
        m.insert(Q(key), Q(value));
    return m;
}

ForwardingReport ForwardingReportFrom(const QVariantMap& m) {
    ForwardingReport r;
    const QStringList numbers = m.value(QStringLiteral("numbers")).toStringList();
    const QStringList memos = m.value(QStringLiteral("memos")).toStringList();
    // A memos list shorter than numbers gives the remaining numbers empty memos.
    for (int i = 0; i < numbers.size(); ++i)
        r.numbers.push_back(
            {numbers[i].toStdString(), i < memos.size() ? memos[i].toStdString() : ""});
    // Only the keys ForwardingSettingKeys names are rebuilt, in its order. A key missing from the
    // map becomes an empty value, and keys it does not name are dropped.
    for (const SettingKeyName& k : ForwardingSettingKeys())
        r.settings.emplace_back(k.key, T(m.value(QLatin1String(k.key))));
    r.readAt = static_cast<std::time_t>(m.value(QStringLiteral("read-at")).toLongLong());
    return r;
}

int RunVerb(const CommandLine& line, const Text& program) {
    QVariantList args;
    // Only dial and plan send the command line's value as argument.
    if (line.command == Command::kDial || line.command == Command::kPlan)
        args << QString::fromStdString(line.value);
    const RemoteAnswer a =
        AskRunningClient(QLatin1String(VerbMethod(line.command)), args, TimeoutOf(line.command));
    auto fail = [&](const VerbFailure& f) {
        // The message goes to stderr after the program name; with json, a JSON error also goes to
        // stdout.
        std::fprintf(stderr, "%s：%s\n", program.c_str(), f.message.c_str());
        if (line.json) Print(ErrorJson(f.code, f.message), stdout);
        return f.status;
    };
    // A client that was not reached and one that answered with an error both end here, with the
    // status VerbFailureOf picks.
    if (a.reached != Reached::kAnswered || !a.error.isEmpty())
        return fail(
            VerbFailureOf(a.reached, a.error.toStdString(), a.message.toStdString(), line.value));

    int status = kExitOk;
    Text out;
    switch (line.command) {
    case Command::kBalance:
        out = AccountOutput(AccountReportFrom(a.value.toMap()), line.json);
        break;
    case Command::kForwarding:
        out = ForwardingOutput(ForwardingReportFrom(a.value.toMap()), line.json);
        break;
    case Command::kDial: {
        const std::optional<DialOutcome> outcome = DialOutcomeNamed(T(a.value));
        // An outcome name that DialOutcomeNamed does not know ends as failure.
        if (!outcome) return fail({kExitFailure, "failed", "客户端的回答无法识别"});
        out = DialOutput(line.value, *outcome, line.json);
        status = ExitStatusOf(*outcome);
        break;
    }
    case Command::kPlan: {
        const Text outcome = T(a.value);
        out = PlanOutput(line.value, outcome, line.json);
        status = PlanExitStatus(outcome);
        break;
    }
    case Command::kSelfTest: {
        TextList findings;
        for (const QString& f : a.value.toStringList())
            findings.push_back(f.toStdString());
        out = SelfTestOutput(findings, line.json);
        // Any finding makes the self-test fail.
        status = findings.empty() ? kExitOk : kExitFailure;
        break;
    }
    default:
        // Commands without output here end as usage errors, after the client was already asked.
        return kExitUsage;
    }
    // Output that cannot be written turns any status into failure.
    return Print(out, stdout) ? status : kExitFailure;
}

} // namespace zv
