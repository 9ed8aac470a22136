// Handlers that wait: a request waits with the transport's event pump, a message box runs
// its own loop, so other events run meanwhile and may destroy the window whose handler
// waits. The guard tells the handler whether it may go on.
//
//     WindowGuard guard(this);
//     PortalResult result;
//     if (!guard.Request(按钮_拨打, [&] { result = PlaceCallRequest(...); })) return;
#pragma once

#include <QAction>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zv {

// While a request runs: the busy cursor, and the control that started it disabled, so the
// window shows that it waits and the request cannot be started twice; a window with a menu bar
// shows "取消(&X)" there meanwhile, which ends the wait (CancelRequests). All is put back when
// the scope ends, the control to the state it had (if it still exists). Message boxes belong
// outside the scope: they would show the busy cursor.
class BusyScope {
  public:
    explicit BusyScope(QWidget* trigger);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    // The menu bar's "取消(&X)" of a window while one of its requests waits, or nullptr.
    static QAction* CancelAction(QWidget* window);

  private:
    QPointer<QWidget> trigger_;
    QPointer<QWidget> window_;
    bool wasEnabled_ = false;
    bool hadFocus_ = false;
};

class WindowGuard {
  public:
    explicit WindowGuard(QObject* window) : window_(window) {}
    // Runs a step that lets events run; false when the window is gone afterwards.
    template <typename Step> [[nodiscard]] bool Run(Step&& step) {
        step();
        return alive();
    }
    // Runs a request that trigger started, busy meanwhile (BusyScope).
    template <typename Step> [[nodiscard]] bool Request(QWidget* trigger, Step&& step) {
        BusyScope busy(trigger);
        return Run(std::forward<Step>(step));
    }
    bool alive() const { return !window_.isNull(); }

  private:
    QPointer<QObject> window_;
};

} // namespace zv
