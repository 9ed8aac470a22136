// Which program asks the client to dial, and the programs the person let dial without asking.
#include "store/callers.h"
#include "store/settings.h"
#include "tests/support/files.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zv;

namespace {

TEST(Callers, TheApplicationIdOfALaunchersUnit) {
    const std::pair<const char*, const char*> rows[] = {
        {"app-org.kde.kaddressbook-3f2a9c.scope", "org.kde.kaddressbook"},
        {"app-gnome-org.gnome.Contacts-1234.scope", "org.gnome.Contacts"},
        {"app-kde-org.kde.kontact@12ab.service", "org.kde.kontact"},
        {"app-org.foo\\x2dbar.service", "org.foo-bar"},
        {"app-glib-gnome\\x2dterminal-1234.scope", "gnome-terminal"},
        {"app-noid.scope", ""},
        {"session-2.scope", ""},
        {"app.slice", ""},
        {"init.scope", ""},
    };
    for (const auto& [unit, id] : rows)
        EXPECT_EQ(ApplicationIdOfUnit(unit), id) << unit;
}

class CallerProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zvcallersXXXXXX";
        dir = mkdtemp(tmpl);
        ::mkdir((dir + "/applications").c_str(), 0700);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        SetProgramDir(dir);
    }
    void TearDown() override {
        for (pid_t p : children) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
        unsetenv("XDG_DATA_HOME");
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    void Entry(const char* id, const char* exec) {
        std::ofstream(dir + "/applications/" + id + ".desktop")
            << "[Desktop Entry]\nType=Application\nName=Sleeper\nName[zh_CN]=睡眠程序\nExec="
            << exec << "\n[Desktop Action x]\nName=Other\nExec=other\n";
    }
    // A sleep whose GIO_LAUNCHED_DESKTOP_FILE names the entry, for itself or for another pid.
    pid_t Launched(const std::string& entry, bool forItself) {
        const pid_t p = ::fork();
        if (p == 0) {
            setenv("GIO_LAUNCHED_DESKTOP_FILE", entry.c_str(), 1);
            setenv("GIO_LAUNCHED_DESKTOP_FILE_PID",
                   std::to_string(forItself ? ::getpid() : ::getppid()).c_str(), 1);
            ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        children.push_back(p);
        // Until it runs sleep with its environment in place: a loaded machine (a sanitizer
        // build) may take seconds, and during exec the new program shows before its environment.
        const std::string proc = "/proc/" + std::to_string(p);
        char exe[PATH_MAX];
        for (int i = 0; i < 5000; ++i) {
            const ssize_t n = ::readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
            if (n > 0 &&
                std::string(exe, static_cast<size_t>(n)).find("sleep") != std::string::npos &&
                zvtest::ReadFile(proc + "/environ").find("GIO_LAUNCHED_DESKTOP_FILE_PID=") !=
                    std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return p;
    }
    std::string dir;
    std::vector<pid_t> children;
};

TEST_F(CallerProcess, AProgramIsKnownByItsFileAndByTheDesktopEntryThatRunsIt) {
    char self[PATH_MAX];
    ASSERT_TRUE(::realpath("/proc/self/exe", self));
    const Caller me = CallerOfProcess(::getpid());
    EXPECT_EQ(me.executable, self);
    EXPECT_EQ(me.name, Text(self).substr(Text(self).rfind('/') + 1));
    EXPECT_FALSE(CallerOfProcess(0).known());
    EXPECT_FALSE(CallerOfProcess(-1).known());

    char sleepPath[PATH_MAX];
    Entry("com.test.Sleeper", "sleep %u");
    Entry("com.test.Other", "true");
    const Caller launched = CallerOfProcess(Launched(DesktopEntryPath("com.test.Sleeper"), true));
    ASSERT_TRUE(launched.known());
    ASSERT_TRUE(::realpath(launched.executable.c_str(), sleepPath));
    EXPECT_EQ(launched.executable, sleepPath);
    EXPECT_EQ(launched.desktopId, "com.test.Sleeper");
    EXPECT_EQ(launched.name, "睡眠程序");
    // An entry that names another process, or runs another program, says nothing of this one.
    for (const Caller& c : {CallerOfProcess(Launched(DesktopEntryPath("com.test.Sleeper"), false)),
                            CallerOfProcess(Launched(DesktopEntryPath("com.test.Other"), true))}) {
        EXPECT_TRUE(c.known());
        EXPECT_EQ(c.desktopId, "");
        EXPECT_EQ(c.name, "sleep");
    }
}

TEST_F(CallerProcess, TheTrustedProgramsAreKeptByTheirFilesAndForgotten) {
    const Caller odd{"/opt/a;b%c/d=e\xe7\xa8\x8b", "", "odd"}, plain{"/usr/bin/gdbus", "", "gdbus"};
    EXPECT_TRUE(TrustedCallers().empty());
    Trust(odd);
    Trust(plain);
    Trust(plain);
    Trust(Caller{}); // a program nobody could identify is never trusted
    EXPECT_EQ(TrustedCallers(), (TextList{odd.executable, plain.executable}));
    EXPECT_TRUE(IsTrusted(plain));
    EXPECT_FALSE(IsTrusted(Caller{"/usr/bin/dbus-send", "", "dbus-send"}));
    EXPECT_FALSE(IsTrusted(Caller{}));
    ForgetTrustedCallers();
    EXPECT_TRUE(TrustedCallers().empty());
    EXPECT_FALSE(IsTrusted(plain));
}

} // namespace
