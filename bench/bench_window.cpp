// The client's windows against a minimal Qt Widgets window: start-up to the login window
// shown, resident memory after sign-in, and the longest gap of a 10 ms timer while a reply
// arrives slowly in small pieces.
#include "bench/bench_util.h"
#include "devportal/devportal.h"
#include "gui/base/widgets.h"
#include "gui/main/mainwindow.h"
#include "gui/windows/loginwindow.h"
#include "net/webrequest.h"
#include "store/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zv;

namespace {

long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

class NoPlatform : public Platform {
public:
    int MessageBox(const Text&, int, const Text& = {}) override { return kOk; }
    bool OpenUrl(const Text&) override { return true; }
    Text OpenFileName(QWidget*, const Text&, const Text&) override { return {}; }
    Text SaveFileName(QWidget*, const Text&, const Text&, const Text&) override { return {}; }
    void EndProgram() override {}
    bool Ending() const override { return false; }
    bool TrayAvailable() const override { return false; }
    void Notify(const Text&, const Text&) override {}
};

// Runs this program again in the given mode and returns what it printed.
std::string RunSelf(const char* self, const char* mode) {
    std::string cmd = std::string("'") + self + "' " + mode;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
}

void Pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string mode = argc > 1 ? argv[1] : "";
    char tmpl[] = "/tmp/zvbenchwinXXXXXX";
    const std::string dir = mkdtemp(tmpl);

    if (mode == "minimal") { // a minimal Qt Widgets window: shown, then measured
        QApplication app(argc, argv);
        QWidget w;
        w.resize(333, 219);
        w.show();
        Pump();
        malloc_trim(0);
        std::printf("%ld\n", ResidentKb());
        return 0;
    }
    if (mode == "client" || mode == "client-signin") { // the client's start-up, and its sign-in
        QApplication app(argc, argv);
        // The stand-in runs as a process of its own, so its memory is not counted here.
        FILE* portal = nullptr;
        std::string host;
        auto line = [&portal](const char* prefix) {
            char buf[256];
            while (portal && fgets(buf, sizeof buf, portal))
                if (std::strncmp(buf, prefix, std::strlen(prefix)) == 0) {
                    std::string v = buf + std::strlen(prefix);
                    while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
                    return v;
                }
            return std::string();
        };
        SetProgramDir(dir);
        if (mode == "client-signin") {
            portal = popen("'" ZORVANE_DEVPORTAL "' --port 0", "r");
            host = "127.0.0.1:" + line("port: ");
            WriteSetting(keys::kPortalHost, host);
            WriteSetting(keys::kSiteHost, host);
        } else {
            WriteSetting(keys::kPortalHost, "127.0.0.1:9"); // refused at once
            WriteSetting(keys::kSiteHost, "127.0.0.1:9");
        }
        InstallProgramStyle();
        NoPlatform platform;
        SetEventPump([] {
            QCoreApplication::processEvents();
            return true;
        });
        QElapsedTimer phase;
        phase.start();
        MainWindow window(platform, QCoreApplication::arguments());
        const qint64 built = phase.elapsed();
        window.Start();
        const qint64 started = phase.elapsed();
        window.show();
        Pump();
        if (getenv("ZV_PHASES")) fprintf(stderr, "built %lld started %lld shown %lld\n", built, started, phase.elapsed());
        if (mode == "client") {
            std::printf("%ld\n", ResidentKb());
            return 0;
        }
        LoginWindow* login = window.loginWindow();
        login->编辑框_用户->setText(QStringLiteral("95013825"));
        login->编辑框_密码->setText(QStringLiteral("zorvane8"));
        login->编辑框_验证码->setText(QString::fromStdString(line("captcha: ")));
        login->SignIn();
        Pump();
        window.TickTrimMemory(); // as the client's own timer does every five seconds
        std::printf("%ld %d\n", ResidentKb(), window.signedIn() ? 1 : 0);
        std::fflush(stdout);
        std::system("pkill -f 'zorvane-devportal --port 0' 2>/dev/null");
        if (portal) pclose(portal);
        std::_Exit(0);
    }

    // The driver.
    const auto startup = zvbench::MedianPair(
        7, [&] { RunSelf(argv[0], "client"); }, [&] { RunSelf(argv[0], "minimal"); });
    zvbench::Report("start-up to the login window vs a minimal window", startup.first, startup.second, "s", 1.15,
                    true);
    const long minimal = std::atol(RunSelf(argv[0], "minimal").c_str());
    const std::string signedIn = RunSelf(argv[0], "client-signin");
    zvbench::Report("resident memory after sign-in vs a minimal window", std::atol(signedIn.c_str()) / 1024.0,
                    minimal / 1024.0, "MiB", 1.25, true);

    // The timer's longest gap while a slow reply arrives.
    QApplication app(argc, argv);
    zvdev::Options options;
    options.slowChunk = 16;
    options.slowDelayMs = 20;
    zvdev::DevPortal portal(options);
    portal.Start(0);
    portal.SetFault("/", zvdev::Fault::Slow);
    SetEventPump([] {
        QCoreApplication::processEvents();
        return true;
    });
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last) longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    timer.start();
    const Bytes page = WebRequest("http://" + portal.host() + "/qarlo/gonggao.html").body;
    std::printf("%-52s longest gap %lld ms over %lld ms, %zu bytes  (goal <= 25 ms: %s)\n",
                "10 ms timer while a reply arrives slowly", static_cast<long long>(longest),
                static_cast<long long>(clock.elapsed()), page.size(), longest <= 25 ? "met" : "MISSED");
    portal.Stop();
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
