// A program directory, the stand-in portal in-process and a fake platform for window tests.
#pragma once

#include "devportal/devportal.h"
#include "net/text.h"
#include "net/webrequest.h"
#include "store/profile.h"
#include "store/settings.h"
#include "tests/support/fake_platform.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace zvtest {

// Qt Test's QTRY_* macros report to Qt Test, not to this runner; these report here.
#define ZV_WAIT(cond)                                                                              \
    ASSERT_TRUE(zvtest::WaitFor([&] { return bool(cond); })) << "waited for: " #cond
// The wait's result is ignored, so on timeout ASSERT_EQ reports both values rather than only the
// condition's text.
#define ZV_WAIT_EQ(a, b)                                                                           \
    do {                                                                                           \
        zvtest::WaitFor([&] { return (a) == (b); });                                               \
        ASSERT_EQ(a, b);                                                                           \
    } while (0)

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array. The new
        // directory becomes the program directory, which keeps each test's settings apart.
        char tmpl[] = "/tmp/zvwindowXXXXXX";
        dir = mkdtemp(tmpl);
        zv::SetProgramDir(dir);
        zv::ClearCookies();
        ASSERT_TRUE(portal.Start(0));
        // The portal and site addresses both point at the in-process portal's host, so the
        // program's requests reach it.
        zv::WriteProfileValue(zv::Proc().settingsPath, "server", "portal", portal.host());
        zv::WriteProfileValue(zv::Proc().settingsPath, "server", "site", portal.host());
        // The pump runs Qt's events and returns true only while platform.ends is zero.
        zv::SetEventPump([this] {
            QCoreApplication::processEvents();
            return platform.ends == 0;
        });
    }
    void TearDown() override {
        zv::SetEventPump(nullptr);
        // The windows are held by QPointer, so a window already deleted along with an earlier one
        // reads as null, and deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parent()) windows.append(w);
        for (const auto& w : windows)
            delete w.data();
        // Deferred work runs before the portal stops and the directory is removed.
        QCoreApplication::processEvents();
        portal.Stop();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::vector<zvdev::LoggedRequest> Requests(const std::string& targetPrefix) const {
        std::vector<zvdev::LoggedRequest> out;
        // rfind from position 0 is a prefix test; the matches keep the log's order.
        for (const auto& r : portal.log())
            if (r.target.rfind(targetPrefix, 0) == 0) out.push_back(r);
        return out;
    }
    zv::Text Setting(const char* section, const char* key) const {
        return zv::ReadProfileValue(zv::Proc().settingsPath, section, key);
    }

    std::string dir;
    zvdev::DevPortal portal;
    FakePlatform platform;
};

} // namespace zvtest
