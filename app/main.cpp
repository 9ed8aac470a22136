// The Zorvane client: wires the platform, the transport's event pump and the main window.
#include "gui/base/activation.h"
#include "gui/base/geometry.h"
#include "gui/base/instance.h"
#include "gui/base/widgets.h"
#include "gui/main/mainwindow.h"
#include "net/charset.h"
#include "net/webrequest.h"
#include "portal/commandline.h"
#include "store/profile.h"
#include "store/settings.h"

#include <QApplication>
#include <QFont>
#include <cstdio>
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
    }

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
    const auto claim =
        instance.Claim({QCoreApplication::arguments(), token}, [&running](const zv::Launch& h) {
            if (running) running->TakeArguments(h.arguments, h.token);
        });
    if (claim == zv::SingleInstance::Claimed::kHandedOver) return zv::kExitOk;
    if (claim == zv::SingleInstance::Claimed::kNoAnswer) {
        std::fprintf(stderr, "%s：正在运行的客户端没有应答。\n", program.c_str());
        return zv::kExitFailure;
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
    return zv::kExitOk;
}
