// The client's windows against a minimal Qt Widgets window that shows one line of Chinese text
// (so the font lookup is on both sides): the time from the start of the process until the
// login window is first drawn, resident and private dirty memory after sign-in and the growth
// over 1,000 refreshes, and the longest gap of a 10 ms timer while a reply arrives slowly in
// small pieces. The minimal window is the one of minimal_window.cpp, shown in this program; an
// empty window is measured too, the reference of earlier runs.
#include "bench/bench_util.h"
#include "gui/base/widgets.h"
#include "gui/main/mainwindow.h"
#include "gui/windows/loginwindow.h"
#include "net/webrequest.h"
#include "store/settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zv;

namespace {

// A value in KiB from a /proc file of this process, by the name its line starts with.
long ProcKb(const char* file, const char* name) {
    std::ifstream in(file);
    std::string line;
    const size_t length = std::strlen(name);
    while (std::getline(in, line))
        if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + length);
    return 0;
}

long ResidentKb() {
    return ProcKb("/proc/self/status", "VmRSS:");
}

// What the process wrote into memory of its own: its heap, its stacks and the libraries' data,
// not the code and fonts it shares with every other program.
long PrivateDirtyKb() {
    return ProcKb("/proc/self/smaps_rollup", "Private_Dirty:");
}

// The files mapped into this process now.
std::set<std::string> MappedFiles() {
    std::set<std::string> out;
    std::ifstream in("/proc/self/maps");
    std::string line;
    while (std::getline(in, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos) out.insert(line.substr(path));
    }
    return out;
}

// The private dirty memory of the libraries mapped since `before`: libcurl with what it brings,
// opened at the first request, and a few image and character set plugins.
long LaterLibrariesDirtyKb(const std::set<std::string>& before) {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool later = false;
    long kb = 0;
    while (std::getline(in, line)) {
        if (line.rfind("Private_Dirty:", 0) == 0) {
            if (later) kb += std::atol(line.c_str() + 14);
        } else if (line.find(':') > line.find(' ')) { // a mapping's own line
            const size_t path = line.find('/');
            later = path != std::string::npos && line.find(".so", path) != std::string::npos &&
                    !before.count(line.substr(path));
        }
    }
    return kb;
}

class NoPlatform : public Platform {
  public:
    int MessageBox(const Text&, int, const Text& = {}) override { return kOk; }
    bool OpenUrl(const Text&) override { return true; }
    Text OpenFileName(QWidget*, const Text&, const Text&) override { return {}; }
    Text SaveFileName(QWidget*, const Text&, const Text&, const Text&) override { return {}; }
    std::optional<QString> AskText(QWidget*, const Text&, const Text&, const QString&) override {
        return std::nullopt;
    }
    void EndProgram() override {}
    bool Ending() const override { return false; }
    bool CanNotify() override { return false; }
    void Notify(const Notice&) override {}
};

// The monotonic clock, the same in every process of the machine.
long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs this program again in the given mode and returns what it printed; started tells when
// it was started.
std::string RunSelf(const char* self, const char* mode, const std::string& dir = {},
                    long long* started = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args{const_cast<char*>(self), const_cast<char*>(mode)};
    if (!dir.empty()) args.push_back(const_cast<char*>(dir.c_str()));
    args.push_back(nullptr);
    if (started) *started = NowNs();
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, self, &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (spawned) waitpid(pid, nullptr, 0);
    return out;
}

// An application that notes when the window of the given name was first drawn: the end of the
// first event handled from the event loop during which one of its widgets was painted.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv, const char* window)
        : QApplication(argc, argv), window_(QString::fromUtf8(window)) {}
    long long drawn() const { return drawn_; }
    bool notify(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !drawn_ && o->isWidgetType() &&
            static_cast<QWidget*>(o)->window()->objectName() == window_)
            painted_ = true;
        ++depth_;
        const bool handled = QApplication::notify(o, e);
        if (--depth_ == 0 && painted_ && !drawn_) drawn_ = NowNs();
        return handled;
    }

  private:
    QString window_;
    int depth_ = 0;
    bool painted_ = false;
    long long drawn_ = 0;
};

void Pump() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The stand-in portal as a process of its own, so neither its memory nor its libraries are
// counted here, with a fault for every path when one is given; stopped by its process id.
class PortalProcess {
  public:
    explicit PortalProcess(const char* fault = nullptr) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            if (fault)
                execl(ZORVANE_DEVPORTAL, ZORVANE_DEVPORTAL, "--port", "0", "--fault", fault,
                      static_cast<char*>(nullptr));
            else
                execl(ZORVANE_DEVPORTAL, ZORVANE_DEVPORTAL, "--port", "0",
                      static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~PortalProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_) fclose(out_);
    }
    // The value of the next line it prints that starts with the prefix.
    std::string Line(const char* prefix) {
        char buf[256];
        while (out_ && fgets(buf, sizeof buf, out_))
            if (std::strncmp(buf, prefix, std::strlen(prefix)) == 0) {
                std::string v = buf + std::strlen(prefix);
                while (!v.empty() && (v.back() == '\n' || v.back() == ' '))
                    v.pop_back();
                return v;
            }
        return {};
    }

  private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string mode = argc > 1 ? argv[1] : "";

    // A minimal Qt Widgets window: the time it is first drawn, and its memory once shown.
    if (mode == "minimal" || mode == "empty") {
        Application app(argc, argv, "minimal");
        QLabel w(mode == "minimal" ? QString::fromUtf8("请输入账号、密码和验证码") : QString());
        w.setObjectName(QStringLiteral("minimal"));
        w.resize(333, 219);
        w.show();
        Pump();
        malloc_trim(0);
        std::printf("%lld %ld %ld\n", app.drawn(), ResidentKb(), PrivateDirtyKb());
        return 0;
    }
    // The client's start-up in a program folder the driver prepared, and its sign-in.
    if (mode == "client" || mode == "client-signin") {
        Application app(argc, argv, "LoginWindow");
        std::unique_ptr<PortalProcess> portal;
        std::string dir = argc > 2 ? argv[2] : "";
        if (mode == "client-signin") {
            char tmpl[] = "/tmp/zvbenchwinXXXXXX";
            dir = mkdtemp(tmpl);
            SetProgramDir(dir);
            portal = std::make_unique<PortalProcess>();
            const std::string host = "127.0.0.1:" + portal->Line("port: ");
            WriteSetting(keys::kPortalHost, host);
            WriteSetting(keys::kSiteHost, host);
        } else {
            SetProgramDir(dir);
        }
        InstallProgramStyle();
        const std::set<std::string> atStart = MappedFiles();
        NoPlatform platform;
        SetEventPump([] {
            QCoreApplication::processEvents();
            return true;
        });
        QElapsedTimer phase;
        phase.start();
        MainWindow window(platform, QCoreApplication::arguments(), MainWindow::Build::LoginFirst);
        const qint64 built = phase.elapsed();
        window.Start();
        const qint64 started = phase.elapsed();
        window.show();
        Pump();
        if (getenv("ZV_PHASES"))
            fprintf(stderr, "built %lld started %lld shown %lld\n", built, started,
                    phase.elapsed());
        if (mode == "client") {
            std::printf("%lld\n", app.drawn());
            return 0;
        }
        LoginWindow* login = window.loginWindow();
        login->编辑框_用户->setText(QStringLiteral("95013825"));
        login->编辑框_密码->setText(QStringLiteral("zorvane8"));
        login->编辑框_验证码->setText(QString::fromStdString(portal->Line("captcha: ")));
        login->SignIn();
        Pump();
        window.TickTrimMemory(); // as the client's own timer does every five seconds
        const long signedIn = ResidentKb();
        const long dirty = PrivateDirtyKb();
        const long libraries = LaterLibrariesDirtyKb(atStart);
        int read = 0;
        for (int i = 0; i < 1000; ++i)
            read += window.RefreshAccountOverview().accepted() ? 1 : 0;
        Pump();
        window.TickTrimMemory();
        std::printf("%ld %d %ld %d %ld %ld\n", signedIn, window.signedIn() ? 1 : 0, ResidentKb(),
                    read, dirty, libraries);
        std::fflush(stdout);
        portal.reset();
        std::filesystem::remove_all(dir);
        std::_Exit(0);
    }

    // The driver. The client's program folder holds a portal that refuses at once.
    char tmpl[] = "/tmp/zvbenchwinXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    SetProgramDir(dir);
    WriteSetting(keys::kPortalHost, "127.0.0.1:9");
    WriteSetting(keys::kSiteHost, "127.0.0.1:9");
    // From the start of the process to the window drawn.
    auto drawnAfter = [&](const char* mode) {
        long long started = 0;
        const long long drawn = std::atoll(
            RunSelf(argv[0], mode, mode == std::string("client") ? dir : "", &started).c_str());
        return (drawn - started) / 1e9;
    };
    std::vector<double> client, minimal, empty;
    for (int run = 0; run < 15; ++run) {
        client.push_back(drawnAfter("client"));
        minimal.push_back(drawnAfter("minimal"));
        empty.push_back(drawnAfter("empty"));
    }
    zvbench::Report("start-up to the login window drawn vs a minimal one", zvbench::Median(client),
                    zvbench::Median(minimal), "s", 1.15, true);
    zvbench::Report("  (the same vs an empty window, for reference)", zvbench::Median(client),
                    zvbench::Median(empty), "s", 1.15, true);
    // Resident and private dirty memory, in MiB.
    auto memoryMib = [&](const char* mode) {
        long long drawn = 0;
        long kb = 0, dirtyKb = 0;
        std::sscanf(RunSelf(argv[0], mode).c_str(), "%lld %ld %ld", &drawn, &kb, &dirtyKb);
        return std::pair<double, double>(kb / 1024.0, dirtyKb / 1024.0);
    };
    const auto [minimalMib, minimalDirtyMib] = memoryMib("minimal");
    const double emptyMib = memoryMib("empty").first;
    long signedInKb = 0, refreshedKb = 0, dirtyKb = 0, librariesKb = 0;
    int signedIn = 0, read = 0;
    std::sscanf(RunSelf(argv[0], "client-signin").c_str(), "%ld %d %ld %d %ld %ld", &signedInKb,
                &signedIn, &refreshedKb, &read, &dirtyKb, &librariesKb);
    if (!signedIn || read != 1000)
        std::printf("the sign-in or a refresh failed (%d of 1,000 refreshes read)\n", read);
    zvbench::Report("resident memory after sign-in vs a minimal window", signedInKb / 1024.0,
                    minimalMib, "MiB", 1.25, true);
    zvbench::Report("  (the same vs an empty window, for reference)", signedInKb / 1024.0, emptyMib,
                    "MiB", 1.25, true);
    // The shared libraries' code is the platform's; what the client wrote is its own.
    zvbench::Report("private dirty memory after sign-in vs a minimal window", dirtyKb / 1024.0,
                    minimalDirtyMib, "MiB", 1.25, true);
    std::printf("%-52s %.2f MiB of it in libraries opened after start-up, libcurl's above all\n",
                "", librariesKb / 1024.0);
    // A page or two of the allocator's own is not growth.
    const long growth = refreshedKb - signedInKb;
    std::printf("%-52s %+ld KiB, %.0f bytes per refresh  (goal <= 8 KiB: %s)\n",
                "resident memory growth over 1,000 refreshes", growth, growth * 1024.0 / 1000,
                growth <= 8 ? "met" : "MISSED");

    // The timer's longest gap while a slow reply arrives.
    QApplication app(argc, argv);
    PortalProcess portal("/=slow"); // 16 bytes every 20 ms
    const std::string host = "127.0.0.1:" + portal.Line("port: ");
    SetEventPump([] {
        QCoreApplication::processEvents();
        return true;
    });
    // Five replies: a hiccup of the machine's scheduler in one of them is not the client's.
    std::vector<double> longest;
    size_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        qint64 last = 0, gap = 0;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last) gap = std::max(gap, now - last);
            last = now;
        });
        clock.start();
        timer.start();
        bytes = WebRequest("http://" + host + "/qarlo/gonggao.html").body.size();
        longest.push_back(static_cast<double>(gap));
    }
    const double median = zvbench::Median(longest);
    std::printf(
        "%-52s longest gap %.0f ms (median of 5; worst %.0f), %zu bytes  (goal <= 16 ms: %s)\n",
        "10 ms timer while a reply arrives slowly", median,
        *std::max_element(longest.begin(), longest.end()), bytes, median <= 16 ? "met" : "MISSED");
    std::filesystem::remove_all(dir);
    return 0;
}
