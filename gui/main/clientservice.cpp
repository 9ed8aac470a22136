/*
 * Carries out other programs' requests whichever way they arrive. Call checks each method's
 * arguments and the sign-in, then answers at once or hands the work to the ServiceHost and answers
 * from its callback. The main window keeps the service's picture current through AccountRead and
 * SignedInChanged, and each change goes on to the listener. waiting_ counts dials and plan
 * switches still open, and checks_ collects SelfTest callers so that one portal check answers all
 * that arrive while it runs.
 */
#include "gui/main/clientservice.h"

#include "gui/base/guard.h"
#include "gui/base/qtext.h"
#include "gui/base/remote.h"
#include "net/charset.h"
#include "portal/dialnumber.h"
#include "portal/selftest.h"
#include "store/settings.h"

#include <QTimer>
#include <utility>

namespace zv {

namespace {

// An error answer with an empty value; the message texts are UTF-8 literals, hence fromUtf8.
ServiceAnswer Failed(const char* error, const char* messageUtf8) {
    return {QString::fromLatin1(error), QString::fromUtf8(messageUtf8), {}};
}

bool IsLink(const QString& uri) {
    return uri.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive) ||
           uri.startsWith(QLatin1String("callto:"), Qt::CaseInsensitive);
}

} // namespace

ClientService::ClientService(ServiceHost& host) : host_(host) {}

ClientService::~ClientService() = default;

void ClientService::Call(const QString& method, const QVariantList& args, const Caller& caller,
                         Reply reply) {
    // Dial and SwitchPlan both take exactly one string argument.
    const bool oneText = args.size() == 1 && args.front().userType() == QMetaType::QString;
    if (method == QLatin1String("GetAccount") || method == QLatin1String("GetForwarding")) {
        if (!args.isEmpty()) return reply(Failed(errors::kInvalidArgs, "不需要参数"));
        // account_ and forwarding_ are only set together in AccountRead, so a present account_
        // also means forwarding_ can be dereferenced below.
        if (!signedIn_ || !account_) return reply(Failed(errors::kNotSignedIn, "客户端尚未登录"));
        return reply({{},
                      {},
                      method == QLatin1String("GetAccount") ? AccountValues(*account_)
                                                            : ForwardingValues(*forwarding_)});
    }
    if (method == QLatin1String("Dial")) {
        if (!oneText) return reply(Failed(errors::kInvalidArgs, "需要一个号码"));
        // ReadyToDial rather than signedIn_: an open login window also refuses the dial.
        if (!host_.ReadyToDial()) return reply(Failed(errors::kNotSignedIn, "客户端尚未登录"));
        // The number arrives as UTF-8; an empty result means it has characters that cannot be
        // dialled.
        const Text number = DialableNumber(args.front().toString().toUtf8().toStdString());
        if (number.empty())
            return reply(Failed(errors::kBadNumber, "号码只能由数字和“-”“*”“#”组成，开头可以是“+86”"
                                                    "或“0086”"));
        // Dials and plan switches share the one limit; the callback lowers the count once the
        // person has answered.
        if (waiting_ >= kMaxWaiting) return reply(Failed(errors::kBusy, "等待确认的号码太多"));
        ++waiting_;
        host_.DialForProgram(number, caller, [this, reply](DialOutcome outcome) {
            --waiting_;
            reply({{}, {}, QString::fromLatin1(DialOutcomeName(outcome))});
        });
        return;
    }
    if (method == QLatin1String("SelfTest")) {
        if (!args.isEmpty()) return reply(Failed(errors::kInvalidArgs, "不需要参数"));
        if (!signedIn_) return reply(Failed(errors::kNotSignedIn, "客户端尚未登录"));
        // Callers that come while a check reads the pages get its findings too.
        checks_.push_back(std::move(reply));
        if (checking_) return;
        checking_ = true;
        // Outside the caller's handler: the requests let events run while they wait.
        QTimer::singleShot(0, host_.HostWindow(), [this] {
            WindowGuard guard(host_.HostWindow());
            PortalCheck check;
            // guard.Run gives false when the host window is gone during the check, and then
            // nothing below runs.
            if (!guard.Run([&] { check = CheckPortal(PortalHost()); })) return;
            checking_ = false;
            QStringList findings;
            for (const Text& f : check.findings)
                findings << ToQ(f);
            // exchange empties checks_ before any reply runs, so a SelfTest made from inside a
            // reply starts a fresh check with its own list.
            for (const Reply& r : std::exchange(checks_, {}))
                r({{}, {}, findings});
        });
        return;
    }
    if (method == QLatin1String("ListPlans")) {
        if (!args.isEmpty()) return reply(Failed(errors::kInvalidArgs, "不需要参数"));
        QString active;
        // PlanNames fills active while it returns the names.
        const QStringList names = host_.PlanNames(active);
        return reply(
            {{},
             {},
             QVariantMap{{QStringLiteral("names"), names}, {QStringLiteral("active"), active}}});
    }
    if (method == QLatin1String("SwitchPlan")) {
        if (!oneText) return reply(Failed(errors::kInvalidArgs, "需要方案的名称"));
        if (!host_.ReadyToDial()) return reply(Failed(errors::kNotSignedIn, "客户端尚未登录"));
        if (waiting_ >= kMaxWaiting) return reply(Failed(errors::kBusy, "等待确认的请求太多"));
        ++waiting_;
        host_.SwitchPlanForProgram(args.front().toString(),
                                   [this, reply](const ServiceAnswer& answer) {
                                       --waiting_;
                                       reply(answer);
                                   });
        return;
    }
    // Any other method name ends here with an unknown-method error.
    reply({QString::fromLatin1(errors::kUnknownMethod),
           QStringLiteral("no method %1 in com.zorvane.Client1").arg(method),
           {}});
}

void ClientService::Activate(const ActivationToken& token) {
    host_.BringForward(token);
}

void ClientService::Open(const QStringList& uris, const ActivationToken& token) {
    // Each tel: or callto: link becomes its own command line; when the uris hold no link the
    // window only comes forward.
    bool taken = false;
    for (const QString& uri : uris) {
        if (!IsLink(uri)) continue;
        host_.TakeArguments({QStringLiteral("zorvane"), uri}, token);
        taken = true;
    }
    if (!taken) host_.BringForward(token);
}

bool ClientService::ActivateAction(const QString& action, const QVariantList& parameter,
                                   const ActivationToken& token) {
    const bool dial = action == QLatin1String("dial");
    // dial takes exactly one string, phone-book and history take none; any other action or
    // parameter count is refused at once, so the bus replies with an error.
    if (dial ? parameter.size() != 1 || parameter.front().userType() != QMetaType::QString
             : !parameter.isEmpty() ||
                   (action != QLatin1String("phone-book") && action != QLatin1String("history")))
        return false;
    // After the caller has its answer: a dial asks the person first.
    const QString number = dial ? parameter.front().toString() : QString();
    // Runs from the host window's event loop after this call has returned; a timer tied to a
    // context object does not fire once that window is deleted.
    QTimer::singleShot(0, host_.HostWindow(), [this, action, number, token, dial] {
        if (dial) {
            // A dial becomes a --dial command line, so it goes the same way as a later start given
            // that option.
            host_.TakeArguments({QStringLiteral("zorvane"), QStringLiteral("--dial"), number},
                                token);
            return;
        }
        host_.BringForward(token);
        host_.OpenByAction(action);
    });
    return true;
}

void ClientService::AccountRead(const AccountOverview& overview, std::time_t at) {
    // Both reports keep the time the overview was read.
    account_ = AccountReportOf(overview, at);
    forwarding_ = ForwardingReportOf(overview, at);
    if (listener_) listener_->AccountChanged(AccountValues(*account_));
}

void ClientService::SignedInChanged(bool signedIn) {
    // Only a real change is passed on.
    if (signedIn == signedIn_) return;
    signedIn_ = signedIn;
    if (listener_) listener_->SignedInChanged(signedIn);
}

void ClientService::CallPlaced(const Text& number, DialOutcome outcome) {
    // A call cancelled before it went out was never placed.
    if (outcome == DialOutcome::kDeclined || !listener_) return;
    // The number is converted from GBK to UTF-8 for the listener.
    listener_->CallPlaced(QString::fromStdString(GbkToUtf8Lossy(number)),
                          QString::fromLatin1(DialOutcomeName(outcome)));
}

} // namespace zv
