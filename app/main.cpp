// The Zorvane client: wires the platform, the transport's event pump and the main window.
#include "gui/base/activation.h"
#include "gui/base/geometry.h"
#include "gui/base/instance.h"
#include "gui/base/remote.h"
#include "gui/base/widgets.h"
#include "gui/main/clientbus.h"
#include "gui/main/mainwindow.h"
#include "net/charset.h"
#include "net/webrequest.h"
#include "portal/commandline.h"
#include "store/callers.h"
#include "store/profile.h"
#include "store/settings.h"

#include <QApplication>
#include <QFont>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>

using zv::Text;
using zv::TextList;

namespace {

Text ProgramName(const char* argv0) {
    const Text path = argv0 ? argv0 : "";
    const auto slash = path.rfind('/');
    const Text name = slash == Text::npos ? path : path.substr(slash + 1);
    return name.empty() ? Text("zorvane") : name;
}

// The installation's "about" version, read without making or moving any of the user's files.
Text Version() {
    const zv::Process files = zv::LocateFiles(zv::ExecutableFolder());
    const Text ver = zv::ReadProfileValue(files.installedSettingsPath, zv::keys::kVersion.section,
                                          zv::keys::kVersion.key);
    const Text shown = zv::GbkToUtf8(ver);
    return shown.empty() ? Text(ZORVANE_VERSION) : shown;
}

} // namespace

int main(int argc, char** argv) {
    // A core file or another process of the user's must not read the password out of memory.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);

    // Answered before any display or running client is involved.
    const Text program = ProgramName(argc > 0 ? argv[0] : nullptr);
    const zv::CommandLine line =
        zv::ParseCommandLine(TextList(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (line.command) {
    case zv::Command::kHelp:
        std::fputs(zv::HelpText(program).c_str(), stdout);
        return std::fflush(stdout) == 0 ? zv::kExitOk : zv::kExitFailure;
    case zv::Command::kVersion:
        std::printf("%s %s\n", program.c_str(), Version().c_str());
        return std::fflush(stdout) == 0 ? zv::kExitOk : zv::kExitFailure;
    case zv::Command::kBadUsage:
        std::fputs(zv::ShortUsage(program, line.problem).c_str(), stderr);
        return zv::kExitUsage;
    case zv::Command::kRun:
        break;
    default: {
        // A verb asks the running client and needs no display.
        QCoreApplication core(argc, argv);
        return zv::RunVerb(line, program);
    }
    }

    // Before the application object: Qt's X11 plugin takes the startup id for itself.
    const zv::ActivationToken token = zv::LauncherToken();

    // The menu is part of the window's fixed layout, on every desktop; nor does the first window
    // then wait for the session bus to be asked about a global menu.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(zv::names::kApplicationId));

    // One client per user and display. With a session bus its name decides: a later start
    // finds it and hands over through org.freedesktop.Application. Without one, the socket.
    const QStringList arguments = QCoreApplication::arguments();
    const bool onBus = zv::UseSessionBus();
    zv::SingleInstance instance;
    zv::MainWindow* running = nullptr;
    if (onBus && zv::ClientBus::NameOwned()) {
        // Started by the bus for a name that has its owner by now: nothing to hand over.
        if (line.service || zv::ClientBus::HandOver(arguments, token)) return zv::kExitOk;
        std::fprintf(stderr, "%s：正在运行的客户端没有应答。\n", program.c_str());
        return zv::kExitFailure;
    }
    if (!onBus) {
        const auto claim = instance.Claim(
            {arguments, token},
            [&running](const zv::Launch& h) {
                if (running) running->TakeArguments(h.arguments, h.token);
            },
            [&running](const zv::Query& q, const zv::SingleInstance::Answer& answer) {
                if (!running)
                    return answer({QLatin1String(zv::errors::kNotSignedIn), QString(), {}});
                running->service().Call(q.method, q.arguments, zv::CallerOfProcess(q.pid),
                                        [answer](const zv::ServiceAnswer& a) {
                                            answer({a.error, a.message, a.value});
                                        });
            });
        if (claim == zv::SingleInstance::Claimed::kHandedOver) return zv::kExitOk;
        if (claim == zv::SingleInstance::Claimed::kNoAnswer) {
            std::fprintf(stderr, "%s：正在运行的客户端没有应答。\n", program.c_str());
            return zv::kExitFailure;
        }
    }

    zv::InstallProgramStyle();
    zv::UseQtTranslation();
    zv::UseFiles(zv::LocateFiles(QCoreApplication::applicationDirPath().toStdString()));

    zv::DesktopPlatform platform;
    zv::SetEventPump([&platform] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !platform.Ending();
    });

    zv::StartGeometryReport();
    zv::MainWindow window(platform, arguments, zv::MainWindow::Build::LoginFirst);
    running = &window;
    platform.UseTray(window.tray);
    window.Start();
    std::unique_ptr<zv::ClientBus> bus;
    if (!platform.Ending()) {
        window.show();
        // The modal login window stays in front of the main window shown behind it.
        zv::LoginWindow* login = window.loginWindow();
        if (login) {
            login->raise();
            login->activateWindow();
        }
        // On the bus once the first window is on the screen, which it does not hold up.
        if (onBus)
            zv::AfterFirstPaint(login ? static_cast<QWidget*>(login) : &window, [&] {
                if (platform.Ending() || bus) return;
                bus = std::make_unique<zv::ClientBus>(window.service());
                switch (bus->Serve()) {
                case zv::ClientBus::Served::kOwned:
                    break;
                case zv::ClientBus::Served::kTaken:
                    // Another client started at the same moment and got the name first.
                    bus.reset();
                    if (!line.service) zv::ClientBus::HandOver(arguments, token);
                    platform.EndProgram();
                    break;
                case zv::ClientBus::Served::kNoBus:
                    bus.reset();
                    std::fprintf(stderr, "%s：无法在会话总线上登记。\n", program.c_str());
                    break;
                }
            });
        app.exec();
    }
    bus.reset();
    running = nullptr;
    zv::SetEventPump(nullptr);
    return zv::kExitOk;
}
