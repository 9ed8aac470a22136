// Starts a program and reports how long it took from the start until its window of the given
// title was mapped and until the program first drew into it, and its resident memory one second
// after that. Needs an X server without a window manager, where every top-level window is a
// child of the root window.
// Usage: xwatch TITLE PROGRAM [ARGUMENTS...]; prints "MAPPED_MS DRAWN_MS RESIDENT_KIB".
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Title(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    if (XGetWindowProperty(d, w, name, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

long ResidentKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xwatch TITLE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xwatch: cannot open the display \"%s\"\n", XDisplayName(nullptr));
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        std::fprintf(stderr, "xwatch: the X server has no Damage extension\n");
        return 2;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto since = [&start] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    // Every new top-level window is watched for drawing from its creation on, before it is
    // mapped, so that its first drawing cannot be missed; its title is known once mapped.
    Window target = None;
    double mappedMs = -1, paintedMs = -1;
    const int fd = ConnectionNumber(d);
    while (paintedMs < 0 && Clock::now() < start + std::chrono::seconds(20)) {
        while (XPending(d) && paintedMs < 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify) {
                XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (e.type == MapNotify && target == None &&
                       Title(d, e.xmap.window) == argv[1]) {
                target = e.xmap.window;
                mappedMs = since();
            } else if (e.type == damageEvent + XDamageNotify && target != None &&
                       reinterpret_cast<XDamageNotifyEvent*>(&e)->drawable == target) {
                paintedMs = since();
            }
        }
        if (paintedMs >= 0 || waitpid(pid, nullptr, WNOHANG) == pid) break;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval slice{0, 100000};
        select(fd + 1, &fds, nullptr, nullptr, &slice);
    }
    long kib = 0;
    if (paintedMs >= 0) {
        sleep(1);
        kib = ResidentKib(pid);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    if (paintedMs < 0) {
        std::fprintf(stderr, "xwatch: no window \"%s\" was %s\n", argv[1],
                     mappedMs < 0 ? "mapped" : "drawn");
        return 1;
    }
    std::printf("%.1f %.1f %ld\n", mappedMs, paintedMs, kib);
    return 0;
}
