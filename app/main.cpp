// The Zorvane client: wires the platform, the transport's event pump and the main window.
#include "gui/base/activation.h"
#include "gui/base/geometry.h"
#include "gui/base/instance.h"
#include "gui/base/widgets.h"
#include "gui/main/mainwindow.h"
#include "net/webrequest.h"
#include "store/settings.h"

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
    // Before the application object: Qt's X11 plugin takes the startup id for itself.
    const zv::ActivationToken token = zv::LauncherToken();
    // The menu is part of the window's fixed layout, on every desktop; nor does the first window
    // then wait for the session bus to be asked about a global menu.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(zv::names::kApplicationId));

    // A second start hands its command line to the running client and ends.
    zv::SingleInstance instance;
    zv::MainWindow* running = nullptr;
    if (!instance.Claim({QCoreApplication::arguments(), token}, [&running](const zv::Launch& h) {
            if (running) running->TakeArguments(h.arguments, h.token);
        }))
        return 0;

    zv::InstallProgramStyle();
    zv::UseQtTranslation();
    zv::UseFiles(zv::LocateFiles(QCoreApplication::applicationDirPath().toStdString()));

    zv::DesktopPlatform platform;
    zv::SetEventPump([&platform] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !platform.Ending();
    });

    zv::StartGeometryReport();
    zv::MainWindow window(platform, QCoreApplication::arguments(),
                          zv::MainWindow::Build::LoginFirst);
    running = &window;
    platform.UseTray(window.tray);
    window.Start();
    if (!platform.Ending()) {
        window.show();
        // The modal login window stays in front of the main window shown behind it.
        if (zv::LoginWindow* login = window.loginWindow()) {
            login->raise();
            login->activateWindow();
        }
        app.exec();
    }
    running = nullptr;
    zv::SetEventPump(nullptr);
    return 0;
}
