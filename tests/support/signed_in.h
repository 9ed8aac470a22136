// A main window signed in to the stand-in portal, for the tests of the tabs.
#pragma once

#include "gui/main/mainwindow.h"
#include "gui/windows/loginwindow.h"
#include "tests/support/window_fixture.h"

namespace zvtest {

class SignedInTest : public WindowTest {
  protected:
    // Each test starts from a main window built login-first and signed in through its own login
    // window. The captcha field takes the portal's last issued captcha so that the check passes.
    void SetUp() override {
        WindowTest::SetUp();
        main = new zv::MainWindow(platform, {QStringLiteral("zorvane")},
                                  zv::MainWindow::Build::LoginFirst);
        main->Start();
        main->show();
        zv::LoginWindow* login = main->loginWindow();
        ASSERT_NE(login, nullptr);
        login->编辑框_用户->setText(QStringLiteral("95013825"));
        login->编辑框_密码->setText(QStringLiteral("zorvane8"));
        login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
        login->SignIn();
        ASSERT_TRUE(main->signedIn());
        ZV_WAIT(main->loginWindow() == nullptr);
        // Clearing the portal's log after sign-in leaves each test's logged requests holding only
        // what the test itself caused.
        portal.ClearLog();
    }
    QLabel* Label(const char* name) { return main->findChild<QLabel*>(zv::U(name)); }
    zv::MainWindow* main = nullptr;
};

} // namespace zvtest
