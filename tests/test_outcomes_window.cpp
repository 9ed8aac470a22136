// What the windows say when a request does not succeed, and how they show that one waits.
#include "gui/base/guard.h"
#include "store/profile.h"
#include "tests/support/signed_in.h"

#include <QTimer>

using namespace zv;
using zvtest::SignedInTest;

namespace {

class OutcomeTest : public SignedInTest {
  protected:
    DialTab* dial() { return main->dialTab; }
    SettingsTab* settings() { return main->settingsTab; }
    void FillPasswords() {
        settings()->编辑框_旧密码->setText(QStringLiteral("zorvane8"));
        settings()->编辑框_新密码->setText(QStringLiteral("new1"));
        settings()->编辑框_确认新密码->setText(QStringLiteral("new1"));
    }
    bool Busy() const {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    }
};

// Each operation the portal answers with its sign-in page: one message, the login window with
// the account that signed in (not the one the settings remember), nothing sent again by itself,
// also not after the new sign-in.
TEST_F(OutcomeTest, ALapsedSignInSaysSoOnceAndOpensTheLoginWindowWithTheAccount) {
    struct Row {
        const char* what;
        std::function<void()> start;
        const char* sentOnce; // the operation's request
    };
    const std::vector<Row> rows = {
        {"refresh", [this] { QTest::mouseClick(dial()->按钮_刷新, Qt::LeftButton); }, nullptr},
        {"call",
         [this] {
             dial()->编辑框_被叫号码->setText(QStringLiteral("13900001111"));
             QTest::mouseClick(dial()->按钮_拨打, Qt::LeftButton);
         },
         "/views/contact.mvc?method=conference"},
        {"options", [this] { QTest::mouseClick(settings()->按钮_提交设置参数, Qt::LeftButton); },
         "/views/customer.mvc?method=setting"},
        {"password",
         [this] {
             FillPasswords();
             QTest::mouseClick(settings()->按钮_修改密码, Qt::LeftButton);
         },
         "/views/customer.mvc?method=changePassword"},
        // The add and the refresh after it both meet the sign-in page.
        {"add number",
         [this] {
             settings()->编辑框_转接号码->setText(QStringLiteral("13900002222"));
             QTest::mouseClick(settings()->按钮_转接, Qt::LeftButton);
         },
         "/views/phoneno.mvc?method=save"},
    };
    WriteProfileValue(Proc().settingsPath, "phone", "user", "12345678");
    const QString balance = Label("标签_余额")->text();
    for (const Row& r : rows) {
        portal.ExpireSessions();
        portal.ClearLog();
        platform.boxes.clear();
        r.start();
        ZV_WAIT(main->loginWindow() != nullptr);
        LoginWindow* login = main->loginWindow();
        ASSERT_EQ(platform.boxes.size(), 1u) << r.what;
        EXPECT_EQ(platform.boxes[0].text, Gbk("登录已超时，请重新登录")) << r.what;
        EXPECT_EQ(platform.boxes[0].style, 48) << r.what;
        EXPECT_EQ(login->编辑框_用户->text(), QStringLiteral("95013825")) << r.what;
        EXPECT_EQ(Label("标签_余额")->text(), balance) << r.what;
        EXPECT_EQ(settings()->列表框_转接号码->count(), 2) << r.what;

        login->编辑框_密码->setText(QStringLiteral("zorvane8"));
        login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
        login->SignIn();
        ZV_WAIT(main->loginWindow() == nullptr);
        EXPECT_EQ(platform.boxes.size(), 1u) << r.what;
        if (r.sentOnce) {
            EXPECT_EQ(Requests(r.sentOnce).size(), 1u) << r.what;
        }
    }
    EXPECT_TRUE(portal.account().calls.empty());
    EXPECT_EQ(portal.account().password, "zorvane8");
}

// A refresh that cannot read the account page says so once, with the kind of failure.
TEST_F(OutcomeTest, AFailedRefreshSaysWhy) {
    struct ShortStall { // a stalled reply is given up quickly here
        ShortStall() { RequestLimits().stallTimeoutMs = 300; }
        ~ShortStall() { RequestLimits() = WebRequestLimits{}; }
    } shortStall;
    struct Row {
        zvdev::Fault fault;
        const char* reason;
    };
    const Row rows[] = {
        {zvdev::Fault::Refuse, "原因：无法连接到服务器"},
        {zvdev::Fault::Stall, "原因：服务器响应超时"},
        {zvdev::Fault::Cut, "原因：服务器返回的页面不完整或已损坏"},
    };
    const QString balance = Label("标签_余额")->text();
    for (const Row& r : rows) {
        portal.SetFault(r.fault == zvdev::Fault::Refuse ? "" : "/views/myzorvane", r.fault);
        platform.boxes.clear();
        QTest::mouseClick(dial()->按钮_刷新, Qt::LeftButton);
        portal.ClearFaults();
        ASSERT_EQ(platform.boxes.size(), 1u) << r.reason;
        EXPECT_EQ(platform.boxes[0].text, Gbk("刷新失败，未能读取帐户信息") + "\n" + Gbk(r.reason));
        EXPECT_EQ(platform.boxes[0].style, 48);
        EXPECT_EQ(platform.boxes[0].title, Gbk("刷新失败"));
        EXPECT_EQ(Label("标签_余额")->text(), balance);
    }
}

// While a stalled request waits, the busy cursor shows and the button that started it is
// disabled, so it cannot start twice; both come back when the request ends.
TEST_F(OutcomeTest, AWaitingRequestShowsItIsBusy) {
    struct Row {
        const char* what;
        QPushButton* button;
        std::function<void()> prepare;
        const char* path;
    };
    const std::vector<Row> rows = {
        {"refresh", dial()->按钮_刷新, [] {}, "/views/myzorvane/main.jsp"},
        {"call", dial()->按钮_拨打,
         [this] { dial()->编辑框_被叫号码->setText(QStringLiteral("13900001111")); },
         "/views/contact.mvc?method=conference"},
        {"options", settings()->按钮_提交设置参数, [] {}, "/views/customer.mvc?method=setting"},
        {"password", settings()->按钮_修改密码, [this] { FillPasswords(); },
         "/views/customer.mvc?method=changePassword"},
        {"add number", settings()->按钮_转接,
         [this] { settings()->编辑框_转接号码->setText(QStringLiteral("13900002222")); },
         "/views/phoneno.mvc?method=save"},
    };
    for (const Row& r : rows) {
        r.prepare();
        portal.ClearLog();
        portal.SetFault(r.path, zvdev::Fault::Stall);
        bool disabled = false, busy = false;
        // Looks in while the request waits (the transport lets timers run), once it has
        // reached the portal.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (Requests(r.path).empty()) return;
            look.stop();
            disabled = !r.button->isEnabled();
            busy = Busy();
            // Enter in the callee box does not start a second call meanwhile.
            if (r.button == dial()->按钮_拨打)
                QTest::keyClick(dial()->编辑框_被叫号码, Qt::Key_Return);
            portal.ClearFaults(); // the stalled reply now arrives
        });
        look.start(5);
        QTest::mouseClick(r.button, Qt::LeftButton);
        EXPECT_FALSE(look.isActive()) << r.what;
        EXPECT_TRUE(disabled) << r.what;
        EXPECT_TRUE(busy) << r.what;
        EXPECT_TRUE(r.button->isEnabled()) << r.what;
        EXPECT_FALSE(Busy()) << r.what;
        EXPECT_EQ(Requests(r.path).size(), 1u) << r.what;
        for (const auto& b : platform.boxes)
            EXPECT_NE(b.text, Gbk("确认拨打？")) << r.what;
    }
    EXPECT_EQ(portal.account().calls.size(), 1u);

    // A control disabled before stays so; one that goes away meanwhile is not touched.
    QPushButton off;
    off.setEnabled(false);
    { BusyScope scope(&off); }
    EXPECT_FALSE(off.isEnabled());
    auto* gone = new QPushButton;
    {
        BusyScope scope(gone);
        delete gone;
    }
    EXPECT_FALSE(Busy());
}

// No browser: the message says so and gives the address to copy.
TEST_F(OutcomeTest, WhenNoBrowserOpensTheAddressIsShown) {
    platform.browserOpens = false;
    LoginWindow* login = main->OpenLoginWindow();
    const Text site = "http://" + portal.host();
    struct Row {
        std::function<void()> open;
        Text url;
    };
    const std::vector<Row> rows = {
        {[this] { main->menuProgram->findChild<QAction*>(U("主页(&H)"))->trigger(); }, site + "/"},
        {[this] { main->menuProgram->findChild<QAction*>(U("充值(&P)"))->trigger(); },
         site + "/qarlo/pay.html"},
        {[this] { main->menuProgram->findChild<QAction*>(U("号码选择(&R)"))->trigger(); },
         site + "/qarlo/No.html"},
        {[login] { QTest::mouseClick(login->画板_公告, Qt::LeftButton); },
         site + "/qarlo/gonggao.html"},
        {[login] { QTest::mouseClick(login->超级链接框_注册, Qt::LeftButton); },
         site + "/qarlo/reg.html"},
    };
    for (const Row& r : rows) {
        platform.boxes.clear();
        r.open();
        ASSERT_EQ(platform.boxes.size(), 1u) << r.url;
        EXPECT_EQ(platform.boxes[0].text,
                  Gbk("无法打开浏览器，请复制下面的地址，在浏览器中打开：") + "\n" + r.url);
        EXPECT_EQ(platform.boxes[0].style, 48);
        EXPECT_EQ(platform.urls.back(), r.url);
    }
}

} // namespace

namespace {

// A wait the person does not want to sit through ends from the menu bar's "取消(&X)": a
// refresh says nothing more, a call that may have gone out says its outcome is unknown, and
// a move that may have arrived says the same; the window is as before afterwards.
TEST_F(OutcomeTest, TheMenuBarsCancelEndsAWaitingRequest) {
    struct Row {
        const char* what;
        QPushButton* button;
        std::function<void()> prepare;
        const char* path;
        const char* told; // nullptr: nothing
    };
    const std::vector<Row> rows = {
        {"refresh", dial()->按钮_刷新, [] {}, "/views/myzorvane/main.jsp", nullptr},
        {"call", dial()->按钮_拨打,
         [this] { dial()->编辑框_被叫号码->setText(QStringLiteral("13900001111")); },
         "/views/contact.mvc?method=conference", "拨打结果未知，请勿重复拨打，请稍候留意来电"},
        {"number up", settings()->按钮_上移,
         [this] { settings()->列表框_转接号码->setCurrentRow(1); },
         "/views/phoneno.mvc?method=order", "上移结果未知，请点击“刷新显示”查看"},
    };
    for (const Row& r : rows) {
        r.prepare();
        portal.ClearLog();
        platform.boxes.clear();
        portal.SetFault(r.path, zvdev::Fault::Stall);
        bool offered = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (Requests(r.path).empty()) return;
            look.stop();
            QAction* cancel = BusyScope::CancelAction(main);
            offered = cancel && cancel->isVisible();
            if (cancel) cancel->trigger();
        });
        look.start(5);
        QTest::mouseClick(r.button, Qt::LeftButton);
        portal.ClearFaults();
        EXPECT_TRUE(offered) << r.what;
        EXPECT_EQ(BusyScope::CancelAction(main), nullptr) << r.what << ": still offered";
        EXPECT_TRUE(r.button->isEnabled()) << r.what;
        EXPECT_FALSE(Busy()) << r.what;
        if (r.told) {
            ASSERT_EQ(platform.boxes.size(), 1u) << r.what;
            EXPECT_EQ(platform.boxes[0].text, Gbk(r.told)) << r.what;
            EXPECT_EQ(platform.boxes[0].title, Gbk("结果未知")) << r.what;
        } else {
            EXPECT_TRUE(platform.boxes.empty()) << r.what;
        }
    }
}

} // namespace
