// Notices through the desktop's notification service (org.freedesktop.Notifications on the
// session bus), the way the desktop shows every program's: under the program's name and icon,
// with the desktop entry named, and buttons that reach back into the program. The bus is asked
// only when a notice is due.
#pragma once

#include "gui/base/notice.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>

namespace zv {

class Notifier : public QObject {
    Q_OBJECT
  public:
    // Whether the service is on the session bus, running or started by the bus when asked.
    bool Available();
    // Sends the notice; failed runs when the service did not take it.
    void Send(const Notice& notice, std::function<void()> failed);

    // The keys of the notice's actions: a click on the notice itself, and its button.
    static constexpr const char* kClickKey = "default";
    static constexpr const char* kButtonKey = "action";

  private slots:
    void OnAction(uint id, const QString& key);
    void OnToken(uint id, const QString& token);
    void OnClosed(uint id, uint reason);

  private:
    void Listen();
    bool listening_ = false;
    int markup_ = -1; // whether the service reads markup in a body; -1 until asked
    std::map<uint, Notice> shown_;
    std::map<uint, QByteArray> tokens_; // what the service gave to bring a window forward
};

} // namespace zv
