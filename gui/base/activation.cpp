#include "gui/base/activation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <xcb/xcb.h>

namespace zv {

ActivationToken LauncherToken() {
    return {qgetenv("XDG_ACTIVATION_TOKEN"), qgetenv("DESKTOP_STARTUP_ID")};
}

unsigned long StartupTime(const QByteArray& startupId) {
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0) return 0;
    bool ok = false;
    const unsigned long time = startupId.mid(at + 5).toULong(&ok);
    return ok ? time : 0;
}

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

void SendToRoot(xcb_connection_t* c, xcb_window_t root, const xcb_client_message_event_t& e,
                uint32_t mask) {
    xcb_send_event(c, 0, root, mask, reinterpret_cast<const char*>(&e));
}

// A value of a startup notification message, quoted when it holds a blank, a quote or a
// backslash.
QByteArray StartupValue(const QByteArray& value) {
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\')) return value;
    QByteArray quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// Asks the window manager to activate the window for a person's action at the launcher's time,
// and ends the launcher's startup notification (its busy cursor, its "starting" entry).
void ActivateOnX11(QWidget* widget, const QByteArray& startupId) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const auto window = static_cast<xcb_window_t>(widget->winId());
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g) return;
    const xcb_window_t root = g->root;
    std::free(g);

    xcb_client_message_event_t active{};
    active.response_type = XCB_CLIENT_MESSAGE;
    active.format = 32;
    active.window = window;
    active.type = Atom(c, "_NET_ACTIVE_WINDOW");
    active.data.data32[0] = 1; // a program, on the person's behalf
    active.data.data32[1] = static_cast<uint32_t>(StartupTime(startupId));
    SendToRoot(c, root, active,
               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);

    // The message goes out in pieces of 20 bytes, its terminating zero included.
    const QByteArray message = "remove: ID=" + StartupValue(startupId) + '\0';
    const xcb_atom_t begin = Atom(c, "_NET_STARTUP_INFO_BEGIN"),
                     more = Atom(c, "_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t piece{};
        piece.response_type = XCB_CLIENT_MESSAGE;
        piece.format = 8;
        piece.window = window;
        piece.type = at == 0 ? begin : more;
        std::memcpy(piece.data.data8, message.constData() + at,
                    static_cast<size_t>(std::min<qsizetype>(20, message.size() - at)));
        SendToRoot(c, root, piece, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    xcb_flush(c);
}

// Runs once the window is on the screen: a window manager activates only a window it manages.
class WhenExposed : public QObject {
  public:
    WhenExposed(QWindow* window, std::function<void()> run)
        : QObject(window), run_(std::move(run)) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            run_();
            deleteLater();
        }
        return false;
    }

  private:
    std::function<void()> run_;
};

} // namespace

void ComeForward(QWidget* window, const ActivationToken& token) {
    const QString platform = QGuiApplication::platformName();
    // Qt's Wayland plugin takes the token from here when the window asks to be activated.
    if (platform == QLatin1String("wayland") && !token.xdg.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.xdg);
    window->raise();
    window->activateWindow();
    if (platform != QLatin1String("xcb") || token.startupId.isEmpty()) return;
    QPointer<QWidget> target = window;
    auto activate = [target, id = token.startupId] {
        if (target) ActivateOnX11(target, id);
    };
    QWindow* handle = window->windowHandle();
    if (handle && handle->isExposed())
        activate();
    else if (handle)
        new WhenExposed(handle, activate);
}

} // namespace zv
