/*
 * Drives the dial tab's balance display against the portal. The label takes the low colour below
 * the threshold, and one notification is sent each time the balance falls below it. Where there is
 * no notification area, a message box appears at the next sign-in instead. The threshold window
 * accepts only amounts. BalanceTest's helpers set the portal's balance, press refresh and sign in
 * again through the program menu.
 */
#include "portal/balance.h"
#include "tests/support/signed_in.h"

using namespace zv;
using zvtest::SignedInTest;

namespace {

class BalanceTest : public SignedInTest {
  protected:
    QLabel* BalanceLabel() { return main->dialTab->标签_余额; }
    bool Red() {
        return BalanceLabel()->palette().color(QPalette::WindowText) == BalanceWatch::LowColour();
    }
    // Back to the colour of its group, not merely some other colour.
    bool Normal() {
        // No palette of its own and its parent's text colour means the label inherits again,
        // rather than merely no longer being red.
        return !BalanceLabel()->testAttribute(Qt::WA_SetPalette) &&
               BalanceLabel()->palette().color(QPalette::WindowText) ==
                   BalanceLabel()->parentWidget()->palette().color(QPalette::WindowText);
    }
    // Sets the balance the portal will report, presses refresh, and stops on a label that does not
    // show the new amount with its suffix.
    void Refresh(const char* balance) {
        portal.EditAccount([balance](zvdev::Account& a) { a.balance = balance; });
        QTest::mouseClick(main->dialTab->按钮_刷新, Qt::LeftButton);
        ASSERT_EQ(BalanceLabel()->text(), QString::fromLatin1(balance) + U(" 元"));
    }
    void SignInAgain() {
        // Switching account from the program menu brings the login window back.
        main->menuProgram->findChild<QAction*>(U("切换账号(&C)"))->trigger();
        LoginWindow* login = main->loginWindow();
        ASSERT_NE(login, nullptr);
        login->编辑框_用户->setText(QStringLiteral("95013825"));
        login->编辑框_密码->setText(QStringLiteral("zorvane8"));
        login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
        login->SignIn();
        ZV_WAIT(main->loginWindow() == nullptr);
        // Runs the events the sign-in queued before the caller checks the boxes.
        QCoreApplication::processEvents();
    }
    Text PayPage() const { return "http://" + portal.host() + "/qarlo/pay.html"; }
};

TEST_F(BalanceTest, RedBelowTheThresholdAndOneNotificationEachTimeItFalls) {
    EXPECT_TRUE(Normal());
    // 3.20 is below the default 5.00 threshold, so this is the first fall.
    Refresh("3.20");
    EXPECT_TRUE(Red());
    ASSERT_EQ(platform.notices.size(), 1u);
    EXPECT_EQ(platform.notices[0].first, Gbk("余额不足"));
    EXPECT_EQ(platform.notices[0].second,
              Gbk("当前余额 3.20 元，低于提醒金额 5.00 元。\n请及时充值：") + PayPage());
    Refresh("2.00");
    EXPECT_TRUE(Red());
    EXPECT_EQ(platform.notices.size(), 1u) << "still the same fall";

    // A page that does not read leaves everything, the fall included, as it was.
    portal.SetFault("/views/myzorvane", zvdev::Fault::NotUtf8);
    QTest::mouseClick(main->dialTab->按钮_刷新, Qt::LeftButton);
    portal.ClearFaults();
    EXPECT_TRUE(Red());
    ASSERT_EQ(platform.boxes.size(), 1u) << "the failed refresh says so";
    platform.boxes.clear();

    // 5.00 equals the threshold and is not below it, so the fall ends; 4.99 then starts a new one.
    Refresh("5.00");
    EXPECT_TRUE(Normal());
    Refresh("4.99");
    EXPECT_TRUE(Red());
    ASSERT_EQ(platform.notices.size(), 2u) << "a new fall after it had risen";
    EXPECT_NE(platform.notices[1].second.find(Gbk("当前余额 4.99 元")), Text::npos);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(BalanceTest, WithoutANotificationAreaAMessageBoxAtTheNextSignIn) {
    platform.trayAvailable = false;
    Refresh("3.20");
    EXPECT_TRUE(Red());
    EXPECT_TRUE(platform.notices.empty());
    EXPECT_TRUE(platform.boxes.empty()) << "nothing stops a person at a refresh";
    SignInAgain();
    ZV_WAIT(platform.boxes.size() == 1u);
    EXPECT_EQ(platform.boxes[0].text,
              Gbk("当前余额 3.20 元，低于提醒金额 5.00 元。\n请及时充值：") + PayPage());
    EXPECT_EQ(platform.boxes[0].style, box::kOkButton | box::kExclamationIcon);
    EXPECT_EQ(platform.boxes[0].title, Gbk("余额提醒"));
    // Signing in again at once shows no second box, and 3.00 is still the same fall.
    SignInAgain();
    Refresh("3.00");
    EXPECT_EQ(platform.boxes.size(), 1u) << "told once for the one fall";

    // A fall that has ended before the next sign-in is not told.
    Refresh("9.00");
    Refresh("1.00");
    Refresh("9.00");
    SignInAgain();
    EXPECT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.notices.empty());
}

TEST_F(BalanceTest, TheThresholdWindowTakesOnlyAnAmount) {
    // The value before any save, used to show that rejected input writes nothing.
    const Text unset = Setting("set", "lowBalance");
    main->menuProgram->findChild<QAction*>(U("余额提醒(&B)..."))->trigger();
    BalanceAlertWindow* w = main->balanceAlert();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), U("余额提醒"));
    EXPECT_EQ(w->编辑框_提醒金额->text(), QStringLiteral("5.00"));
    // Letters, a third decimal, a negative amount and an empty field are each rejected with one
    // box, and the window stays open.
    for (const char* bad : {"abc", "1.234", "-5", ""}) {
        platform.boxes.clear();
        w->编辑框_提醒金额->setText(QString::fromLatin1(bad));
        QTest::mouseClick(w->按钮_确定, Qt::LeftButton);
        ASSERT_EQ(platform.boxes.size(), 1u) << bad;
        EXPECT_EQ(platform.boxes[0].text,
                  Gbk("请输入金额：数字，最多两位小数，例如 5 或 10.50；填 0 不提醒。"));
        EXPECT_EQ(platform.boxes[0].style, box::kOkButton | box::kExclamationIcon);
        EXPECT_EQ(Setting("set", "lowBalance"), unset) << bad;
        EXPECT_EQ(main->balanceAlert(), w);
    }
    w->编辑框_提醒金额->setText(QStringLiteral("10.5"));
    // Return confirms as the OK button does, and the amount is saved with two decimals.
    QTest::keyClick(w->编辑框_提醒金额, Qt::Key_Return);
    EXPECT_EQ(Setting("set", "lowBalance"), "10.50");
    // The window is gone only after events have run.
    ZV_WAIT(main->balanceAlert() == nullptr);

    Refresh("8.00");
    EXPECT_TRUE(Red());
    EXPECT_EQ(platform.notices.size(), 1u);
    // Off: the label is recoloured at once; no later fall is told.
    main->OpenBalanceAlert()->编辑框_提醒金额->setText(QStringLiteral("0"));
    QTest::mouseClick(main->balanceAlert()->按钮_确定, Qt::LeftButton);
    EXPECT_EQ(Setting("set", "lowBalance"), "0");
    // Setting 0 restores the label's colour without a refresh.
    EXPECT_TRUE(Normal());
    Refresh("0.10");
    EXPECT_TRUE(Normal());
    EXPECT_EQ(platform.notices.size(), 1u);
}

} // namespace
