// What other programs may ask of the running client, whichever way they reach it (the session
// bus, or the socket when there is none), and what the client tells them: the account and the
// forwarding as the last refresh read them, the dialling that the person decides, the check
// of the portal; and the events of the account, the sign-in and the calls.
#pragma once

#include "gui/base/activation.h"
#include "portal/remote.h"
#include "store/callers.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace zv {

// The answer to a call: an error's name (empty for none) with its text, or the value.
struct ServiceAnswer {
    QString error, message;
    QVariant value;
};

// What the service asks of the main window.
class ServiceHost {
  public:
    virtual ~ServiceHost() = default;
    // Signed in, with no login window open: a call can be asked about and placed.
    virtual bool ReadyToDial() const = 0;
    virtual void BringForward(const ActivationToken& token) = 0;
    // A start's command line (the program's name first), as a later start hands it over.
    virtual void TakeArguments(const QStringList& arguments, const ActivationToken& token) = 0;
    // A number another program asks to dial (dialable already); done gets the outcome once.
    virtual void DialForProgram(const Text& number, const Caller& caller,
                                std::function<void(DialOutcome)> done) = 0;
    // The windows the desktop's actions open: "phone-book", "history"; false for another.
    virtual bool OpenByAction(const QString& action) = 0;
    // The forwarding plans' names in the person's order, and the one in force (empty: none).
    virtual QStringList PlanNames(QString& active) = 0;
    // A plan another program asks to switch to: asked about as the menu asks, switched on Yes;
    // done gets the outcome ("switched", "declined", "cancelled", "failed", "unknown") or an
    // error, once.
    virtual void SwitchPlanForProgram(const QString& name,
                                      std::function<void(const ServiceAnswer&)> done) = 0;
    // The window whose life bounds a request the service waits on.
    virtual QWidget* HostWindow() = 0;
};

// Told of the events, as they happen: the session bus sends them on as signals.
class ServiceListener {
  public:
    virtual ~ServiceListener() = default;
    virtual void AccountChanged(const QVariantMap& account) = 0;
    virtual void SignedInChanged(bool signedIn) = 0;
    virtual void CallPlaced(const QString& number, const QString& outcome) = 0;
};

class ClientService {
  public:
    explicit ClientService(ServiceHost& host);
    ~ClientService();

    using Reply = std::function<void(const ServiceAnswer&)>;
    // A method of com.zorvane.Client1 from caller: reply runs once, now or when the person has
    // answered. Dial(s number) -> s outcome; GetAccount() -> a{sv}; GetForwarding() -> a{sv};
    // SelfTest() -> as findings; ListPlans() -> a{sv} ("names": as, "active": s);
    // SwitchPlan(s name) -> s outcome. An unknown method or wrong arguments end with an error.
    void Call(const QString& method, const QVariantList& arguments, const Caller& caller,
              Reply reply);
    // org.freedesktop.Application: comes forward; opens tel: and callto: links as a later
    // start's link; runs an action ("phone-book", "history", "dial" with a number). The token
    // from platform_data lets the window come forward.
    void Activate(const ActivationToken& token);
    void Open(const QStringList& uris, const ActivationToken& token);
    bool ActivateAction(const QString& action, const QVariantList& parameter,
                        const ActivationToken& token);

    // The main window's events.
    void AccountRead(const AccountOverview& overview, std::time_t at);
    void SignedInChanged(bool signedIn);
    void CallPlaced(const Text& number, DialOutcome outcome);
    bool signedIn() const { return signedIn_; }

    // The one listener (the session bus), from its start to its end.
    void Listen(ServiceListener* listener) { listener_ = listener; }

    // Methods waiting for the person's answer; past kMaxWaiting a Dial is answered busy.
    static constexpr int kMaxWaiting = 16;

  private:
    ServiceHost& host_;
    ServiceListener* listener_ = nullptr;
    bool signedIn_ = false;
    std::optional<AccountReport> account_;
    std::optional<ForwardingReport> forwarding_;
    int waiting_ = 0;
    bool checking_ = false;
    std::vector<Reply> checks_; // SelfTest calls that wait for the check under way
};

} // namespace zv
