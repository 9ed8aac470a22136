#include "gui/base/guard.h"

#include "gui/base/qtext.h"
#include "net/webrequest.h"

#include <QMainWindow>
#include <QMenuBar>

namespace zv {

namespace {
const char* const kWaits = "zvRequestsWaiting";
const char* const kCancel = "取消(&X)";
} // namespace

QAction* BusyScope::CancelAction(QWidget* window) {
    auto* w = qobject_cast<QMainWindow*>(window);
    if (!w || !w->menuWidget()) return nullptr;
    return w->menuBar()->findChild<QAction*>(U(kCancel), Qt::FindDirectChildrenOnly);
}

BusyScope::BusyScope(QWidget* trigger) : trigger_(trigger) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!trigger) return;
    wasEnabled_ = trigger->isEnabled();
    hadFocus_ = trigger->hasFocus();
    trigger->setEnabled(false);
    // The way out of a wait the person does not want to sit through: in the window's own menu
    // bar, where the fixed layout has room, reachable with Alt+X. Esc still closes the window.
    auto* window = qobject_cast<QMainWindow*>(trigger->window());
    if (!window || !window->menuWidget()) return;
    window_ = window;
    const int waiting = window->property(kWaits).toInt();
    window->setProperty(kWaits, waiting + 1);
    if (waiting > 0) return;
    QAction* cancel = window->menuBar()->addAction(U(kCancel));
    cancel->setObjectName(U(kCancel));
    QObject::connect(cancel, &QAction::triggered, [] { CancelRequests(); });
}

BusyScope::~BusyScope() {
    QGuiApplication::restoreOverrideCursor();
    if (window_) {
        const int waiting = window_->property(kWaits).toInt() - 1;
        window_->setProperty(kWaits, waiting);
        if (waiting <= 0) delete CancelAction(window_);
    }
    if (!trigger_) return;
    trigger_->setEnabled(wasEnabled_);
    if (hadFocus_ && wasEnabled_) trigger_->setFocus();
}

} // namespace zv
