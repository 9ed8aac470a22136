// The running client on the session bus: it owns its application id there as a well-known
// name and serves org.freedesktop.Application and com.zorvane.Client1 on /com/zorvane/Client,
// for the desktop (which starts and activates it through them), for other programs, and for a
// later start, which finds the name and hands over to it.
#pragma once

#include "gui/base/activation.h"
#include "gui/main/clientservice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <map>

namespace zv {

class ClientBus : public QDBusVirtualObject, public ServiceListener {
  public:
    explicit ClientBus(ClientService& service);
    // Calls still waiting (a dial's question) end with com.zorvane.Client1.Error.Ended.
    ~ClientBus() override;

    enum class Served { kOwned, kTaken, kNoBus };
    // Puts the object on the bus, then asks for the name, not queueing: kTaken when another
    // client holds it already (one that started at the same moment).
    Served Serve();

    // Whether a client owns the name now.
    static bool NameOwned();
    // A start's hand-over to the client that owns the name: the first tel: or callto: link of
    // the arguments through Open, else Activate, with the launcher's token. False when it did
    // not answer.
    static bool HandOver(const QStringList& arguments, const ActivationToken& token);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    void AccountChanged(const QVariantMap& account) override;
    void SignedInChanged(bool signedIn) override;
    void CallPlaced(const QString& number, const QString& outcome) override;

    // The answers still owed.
    int Waiting() const { return static_cast<int>(waiting_.size()); }

  private:
    void Handle(const QDBusMessage& message);
    void Emit(const char* signal, const QVariantList& arguments);
    void Answer(int id, const QDBusMessage& reply);

    ClientService& service_;
    QDBusConnection bus_;
    bool served_ = false;
    int nextId_ = 0;
    std::map<int, QDBusMessage> waiting_;
};

} // namespace zv
