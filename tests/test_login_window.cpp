/*
 * Drives the login window and the main window through the sign-in, and checks what reached the
 * portal, what the platform recorded and what the widgets show. The tests fill the boxes and click
 * or send keys. They then read the portal's requests through Requests, the message boxes, URLs and
 * end calls through platform, and the remembered values through Setting. LoginTest::Open builds a
 * MainWindow in LoginFirst mode, starts and shows it, and keeps its login window in a QPointer, so
 * a test can wait for that window to be deleted. Tests that make their own LoginWindow pass
 * keepRunning, and set keepsRunning to true before that window closes or goes out of scope.
 */
#include "gui/main/mainwindow.h"
#include "gui/windows/forwardedit.h"
#include "gui/windows/loginwindow.h"
#include "tests/support/window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>

using namespace zv;
using zvtest::WindowTest;

namespace {

// Calls a function with every event an object receives.
class EventWatch : public QObject {
  public:
    // The watch installs itself as a filter on the watched object; Qt drops the filter when the
    // watch is destroyed, so a watch on the stack covers only its own scope.
    EventWatch(QObject* watched, std::function<void(QEvent*)> seen) : seen_(std::move(seen)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        seen_(e);
        // Returning false lets every event go on to its target, so watching changes nothing.
        return false;
    }

  private:
    std::function<void(QEvent*)> seen_;
};

class LoginTest : public WindowTest {
  protected:
    MainWindow* Open(const QStringList& args = {QStringLiteral("zorvane")}) {
        main = new MainWindow(platform, args, MainWindow::Build::LoginFirst);
        main->Start();
        main->show();
        // A QPointer, so login becomes null once the window is deleted, which is what
        // ZV_WAIT(!login) waits for.
        login = main->loginWindow();
        return main;
    }
    void Fill(const QString& user, const QString& pass, const QString& captcha) {
        login->编辑框_用户->setText(user);
        login->编辑框_密码->setText(pass);
        login->编辑框_验证码->setText(captcha);
    }
    // The captcha is the last one the portal issued, so FillRight is only right after the window
    // has fetched one.
    void FillRight() {
        Fill(QStringLiteral("95013825"), QStringLiteral("zorvane8"),
             QString::fromStdString(portal.lastCaptcha()));
    }
    // Finds a QLabel among the main window's children by object name.
    QLabel* Label(const char* name) { return main->findChild<QLabel*>(U(name)); }
    bool SignedIn() const { return main && main->signedIn(); }
    // For a login window of its own: whether closing it may leave the program running.
    std::function<bool()> keepRunning = [this] { return keepsRunning; };
    bool keepsRunning = false;
    MainWindow* main = nullptr;
    QPointer<LoginWindow> login;
};

TEST_F(LoginTest, ASuccessfulSignInFillsTheMainWindowAndUnlocksIt) {
    // The third forward is added before opening so the sign-in reads it; nextForwardId++ gives it
    // its id.
    portal.EditAccount([](zvdev::Account& a) {
        a.forwards.push_back({"13900000003", "三", a.nextForwardId++});
    });
    Open();
    ASSERT_TRUE(login);
    EXPECT_EQ(QApplication::activeModalWidget(), login.data());
    // Settings buttons stay disabled until a sign-in succeeds.
    EXPECT_FALSE(main->settingsTab->按钮_转接->isEnabled());
    FillRight();
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    EXPECT_TRUE(SignedIn());
    EXPECT_TRUE(platform.boxes.empty());
    ZV_WAIT(!login);

    const zvdev::Account a = portal.account();
    EXPECT_EQ(Label("标签_ID")->text(), QString::fromStdString(a.customerId));
    EXPECT_EQ(Label("标签_客户名称")->text(), QString::fromStdString(a.name));
    EXPECT_EQ(Label("标签_余额")->text(), U("128.50 元"));
    EXPECT_EQ(Label("标签_赠送通话时间")->text(), U("60 分钟"));
    EXPECT_EQ(Label("标签_已用赠送时间")->text(), U("12 分钟"));
    EXPECT_EQ(Label("标签_号码")->text(), QString::fromStdString(a.serviceNumber));
    EXPECT_EQ(Label("标签_客户单位")->text(), QString::fromStdString(a.company));
    EXPECT_EQ(Label("标签_接听方式")->text(), U("正常接听状态"));
    EXPECT_EQ(Label("标签_免打扰提示语音")->text(), QString()); // the refresh leaves it alone

    QComboBox* callers = main->dialTab->组合框_主叫号码;
    // Two forwards already on the account plus the added one; each item's data holds the forward's
    // id.
    ASSERT_EQ(callers->count(), 3);
    EXPECT_EQ(callers->currentIndex(), 0);
    EXPECT_EQ(callers->itemText(2), QStringLiteral("13900000003"));
    EXPECT_EQ(callers->itemData(2).toInt(), 3);
    QListWidget* numbers = main->settingsTab->列表框_转接号码;
    ASSERT_EQ(numbers->count(), 3);
    EXPECT_EQ(numbers->item(0)->text(), QStringLiteral("13812345678"));
    // The same id is kept twice: as bytes under kIdRole and as an int under Qt::UserRole.
    EXPECT_EQ(numbers->item(0)->data(SettingsTab::kIdRole).toByteArray(),
              QByteArray::number(a.forwards[0].id));
    EXPECT_EQ(numbers->item(2)->data(Qt::UserRole).toInt(), 3);

    EXPECT_TRUE(main->settingsTab->按钮_提交设置参数->isEnabled());
    EXPECT_TRUE(main->settingsTab->按钮_转接->isEnabled());
    EXPECT_TRUE(main->settingsTab->按钮_黑名单->isEnabled());
    const Text show = "http://" + portal.host() + "/views/customer.mvc?method=show";
    EXPECT_EQ(main->settingsTab->互联网浏览器->address(), show);
    // The browser loads the page on its own, so the test waits for its request to arrive.
    ZV_WAIT_EQ(Requests("/views/customer.mvc?method=show").size(), 1u);
    // The browser control presents the sign-in cookie like every other request.
    EXPECT_NE(Requests("/views/customer.mvc?method=show").front().cookie, "");
    EXPECT_EQ(platform.ends, 0);
}

// The program's start: the login window is on the screen before the main window's contents
// are built, and whatever reaches the window before that builds them first.
TEST_F(LoginTest, TheLoginWindowComesUpBeforeTheMainWindowIsBuilt) {
    // LoginFirst builds neither tabs nor menu at construction; Start builds them.
    main = new MainWindow(platform, {QStringLiteral("zorvane")}, MainWindow::Build::LoginFirst);
    EXPECT_EQ(main->dialTab, nullptr);
    EXPECT_EQ(main->menuProgram, nullptr);
    bool builtBehindTheLogin = false;
    // Records, at the first child added while dialTab is still null, whether the login window is
    // already visible and no captcha has been requested yet.
    EventWatch watch(main, [&](QEvent* e) {
        if (e->type() == QEvent::ChildAdded && !main->dialTab)
            builtBehindTheLogin = main->loginWindow() && main->loginWindow()->isVisible() &&
                                  Requests("/captcha.jpg").empty(); // before the window's requests
    });
    main->Start();
    EXPECT_TRUE(builtBehindTheLogin);
    ASSERT_NE(main->dialTab, nullptr);
    // The memory timer runs once Start has built the contents.
    EXPECT_TRUE(main->时钟_优化内存->isActive());
    login = main->loginWindow();
    FillRight();
    login->SignIn();
    EXPECT_TRUE(SignedIn());
    EXPECT_EQ(Label("标签_余额")->text(), U("128.50 元"));

    // Without Start, TakeArguments builds the contents first, so the --dial number lands in a dial
    // tab that exists.
    MainWindow early(platform, {QStringLiteral("zorvane")}, MainWindow::Build::LoginFirst);
    early.TakeArguments(
        {QStringLiteral("zorvane"), QStringLiteral("--dial"), QStringLiteral("95013")});
    ASSERT_NE(early.dialTab, nullptr);
    EXPECT_EQ(early.dialTab->编辑框_被叫号码->text(), QStringLiteral("95013"));
}

TEST_F(LoginTest, AFailedSignInSaysSoAndFetchesAPlainCaptcha) {
    Open();
    Fill(QStringLiteral("95013825"), QStringLiteral("wrong"),
         QString::fromStdString(portal.lastCaptcha()));
    login->编辑框_验证码->setFocus();
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              Gbk("登陆失败,请检查输入是否全部正确!\n原因：服务器拒绝了该操作"));
    // The style number is checked as the exact value passed to the message box.
    EXPECT_EQ(platform.boxes[0].style, 112);
    EXPECT_EQ(platform.boxes[0].title, Gbk("失败"));
    const auto captchas = Requests("/captcha.jpg");
    ASSERT_EQ(captchas.size(), 2u);
    EXPECT_EQ(captchas[0].version, "HTTP/1.1");
    EXPECT_EQ(captchas[1].version, "HTTP/1.0");
    EXPECT_EQ(captchas[1].header("Accept"), "*/*");
    EXPECT_EQ(captchas[1].header("Referer"), "");
    EXPECT_EQ(captchas[1].cookie, captchas[0].cookie);
    // After a failure the captcha box is emptied and focused, the button works again, and the
    // password is kept.
    EXPECT_TRUE(login->编辑框_验证码->text().isEmpty());
    EXPECT_EQ(login->focusWidget(), login->编辑框_验证码);
    EXPECT_TRUE(login->按钮_登录->isEnabled());
    EXPECT_EQ(login->编辑框_密码->text(), QStringLiteral("wrong"));
    EXPECT_FALSE(SignedIn());
    // The new captcha is the one that now signs in.
    login->编辑框_密码->setText(QStringLiteral("zorvane8"));
    login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    EXPECT_TRUE(SignedIn());
}

TEST_F(LoginTest, LengthChecksComeBeforeAnyRequestCaptchaFirst) {
    Open();
    // A seven-digit user and a three-character captcha: the captcha is checked first and gets the
    // focus. Once it has four characters, the short user is caught and focused. No request and no
    // message box follow either check.
    Fill(QStringLiteral("9501382"), QStringLiteral("zorvane8"), QStringLiteral("123"));
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    EXPECT_EQ(login->focusWidget(), login->编辑框_验证码);
    login->编辑框_验证码->setText(QStringLiteral("1234"));
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    EXPECT_EQ(login->focusWidget(), login->编辑框_用户);
    EXPECT_TRUE(Requests("/views/customer.mvc?method=login").empty());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_TRUE(login->按钮_登录->isEnabled());
}

TEST_F(LoginTest, TheLoginBodyCarriesWhatWasTypedAndAnEmptyPassword) {
    Open();
    // An empty password still appears as an empty j_password field.
    Fill(QStringLiteral("95013825"), QString(), QStringLiteral("0000"));
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    auto posts = Requests("/views/customer.mvc?method=login");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, "j_username=95013825&j_password=&j_captcha_response=0000");
    // A password with the form's own bytes reaches the portal as typed and signs in.
    portal.EditAccount([](zvdev::Account& a) { a.password = "a&b=c+%"; });
    Fill(QStringLiteral("95013825"), QStringLiteral("a&b=c+%"),
         QString::fromStdString(portal.lastCaptcha()));
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    posts = Requests("/views/customer.mvc?method=login");
    ASSERT_EQ(posts.size(), 2u);
    // The first 46 characters cover "j_username=95013825&" (20), "j_password=" (11) and the
    // encoded password (15): & becomes %26, = becomes %3D, + becomes %2B and % becomes %25.
    EXPECT_EQ(posts[1].body.substr(0, 46), "j_username=95013825&j_password=a%26b%3Dc%2B%25");
    EXPECT_TRUE(SignedIn());
}

TEST_F(LoginTest, EnterSignsInFromTheCaptchaBoxAndTheRememberBoxOnly) {
    Open();
    Fill(QStringLiteral("95013825"), QStringLiteral("zorvane8"), QStringLiteral("12"));
    auto logins = [this] { return Requests("/views/customer.mvc?method=login").size(); };
    // "0000" is a wrong captcha, so this sign-in fails, and the failure empties the box again.
    login->编辑框_验证码->setText(QStringLiteral("0000"));
    // Enter in the user box and Return in the password box send nothing; only the captcha box and
    // the remember box start a sign-in, and only while the button is enabled.
    QTest::keyClick(login->编辑框_用户, Qt::Key_Enter);
    QTest::keyClick(login->编辑框_密码, Qt::Key_Return);
    EXPECT_EQ(logins(), 0u);
    QTest::keyClick(login->编辑框_验证码, Qt::Key_Return);
    EXPECT_EQ(logins(), 1u);
    login->编辑框_验证码->setText(QStringLiteral("0000")); // the failure emptied it
    QTest::keyClick(login->选择框_记住密码, Qt::Key_Return);
    EXPECT_EQ(logins(), 2u);
    login->按钮_登录->setEnabled(false); // a sign-in is running
    QTest::keyClick(login->编辑框_验证码, Qt::Key_Return);
    EXPECT_EQ(logins(), 2u);
}

TEST_F(LoginTest, TheRememberBoxWritesTheFileAtEachMoment) {
    Open();
    login->编辑框_用户->setText(QStringLiteral("95013825"));
    login->编辑框_密码->setText(QStringLiteral("pw"));
    // While unticked, setting the password writes nothing to the file.
    EXPECT_EQ(Setting("phone", "pass"), "") << "written while unticked";
    QTest::mouseClick(login->选择框_记住密码, Qt::LeftButton);
    EXPECT_EQ(Setting("phone", "selected"), "1");
    EXPECT_EQ(Setting("phone", "user"), "95013825");
    // Ticking writes the user and the scrambled password, and each keystroke after that rewrites
    // the password.
    EXPECT_EQ(UnscramblePassword(Setting("phone", "pass")), "pw");
    QTest::keyClick(login->编辑框_密码, Qt::Key_X);
    EXPECT_EQ(UnscramblePassword(Setting("phone", "pass")), "pwx");
    // Unticking clears the password and the ticked flag but keeps the user.
    QTest::mouseClick(login->选择框_记住密码, Qt::LeftButton);
    EXPECT_EQ(Setting("phone", "selected"), "0");
    EXPECT_EQ(Setting("phone", "pass"), "");
    EXPECT_EQ(Setting("phone", "user"), "95013825");
}

TEST_F(LoginTest, OpeningReadsTheRememberedSignInAndTheVersion) {
    struct Row {
        Text selected, user, pass;
        bool ticked;
        QString shownPass;
        const char* focus;
    };
    // Only "1" ticks the box; "01" does not, and then the remembered password is not shown. The
    // focus goes to the captcha when a password is shown, to the password box when only the user
    // is known, and to the user box when nothing is remembered.
    const std::vector<Row> rows = {
        {"1", "95013825", ScramblePassword("secret"), true, QStringLiteral("secret"),
         "编辑框_验证码"},
        {"1", "95013825", "", true, QString(), "编辑框_密码"},
        {"01", "95013825", ScramblePassword("secret"), false, QString(), "编辑框_密码"},
        {"", "", "", false, QString(), "编辑框_用户"},
        // Longer than the boxes take by typing: shown whole all the same.
        {"1", "123456789", ScramblePassword("a-password-of-16"), true,
         QStringLiteral("a-password-of-16"), "编辑框_验证码"},
    };
    for (const Row& r : rows) {
        WriteProfileValue(Proc().settingsPath, "phone", "selected", r.selected);
        WriteProfileValue(Proc().settingsPath, "phone", "user", r.user);
        WriteProfileValue(Proc().settingsPath, "phone", "pass", r.pass);
        WriteProfileValue(Proc().settingsPath, "about", "ver", "9.9");
        // On the stack, so each row gets a fresh window that reads the file anew.
        LoginWindow w(platform, {}, keepRunning);
        w.Open();
        EXPECT_EQ(w.选择框_记住密码->isChecked(), r.ticked) << r.selected;
        EXPECT_EQ(w.编辑框_用户->text(), ToQ(r.user));
        EXPECT_EQ(w.编辑框_密码->text(), r.shownPass);
        EXPECT_EQ(w.focusWidget()->objectName(), U(r.focus)) << r.selected << "/" << r.pass;
        EXPECT_EQ(w.标签_版本号->text(), QStringLiteral("9.9"));
        // Opening writes nothing back.
        EXPECT_EQ(Setting("phone", "pass"), r.pass);
        // WA_DeleteOnClose would make close schedule a delete of this stack object, so it is
        // turned off.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        keepsRunning = true; // let the window close without ending the program
        w.close();
        keepsRunning = false;
    }
}

TEST_F(LoginTest, AHandedOverNumberWaitsForTheSignInAndIsDialledOnlyAfterYes) {
    Open({QStringLiteral("zorvane"), QStringLiteral("tel:+86-571-8877-6655")});
    QLineEdit* callee = main->dialTab->编辑框_被叫号码;
    // The tel: number "+86-571-8877-6655" shows as "057188776655": separators are dropped and the
    // leading +86 becomes 0.
    ZV_WAIT(callee->text() == QStringLiteral("057188776655"));
    EXPECT_EQ(main->选择夹->currentWidget(), main->dialTab);
    EXPECT_TRUE(platform.boxes.empty()) << "nothing is asked before the sign-in";
    auto calls = [this] { return Requests("/views/contact.mvc?method=conference").size(); };

    // The platform's queued answer to the question, here No.
    platform.answers = {kNo};
    FillRight();
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    ZV_WAIT(platform.boxes.size() == 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("确认拨打链接中的号码 057188776655？"));
    EXPECT_EQ(platform.boxes[0].style, 68 | 0x100)
        << "the question the window asks by itself defaults to No";
    EXPECT_EQ(calls(), 0u);
    EXPECT_EQ(callee->text(), QStringLiteral("057188776655"));

    // A later start's number, while signed in: asked at once, dialled on Yes.
    main->选择夹->setCurrentIndex(2);
    platform.answers = {kYes};
    main->TakeArguments(
        {QStringLiteral("zorvane"), QStringLiteral("--dial"), QStringLiteral("0571-8877 6656")});
    EXPECT_EQ(main->选择夹->currentWidget(), main->dialTab);
    ASSERT_EQ(calls(), 1u);
    // compere is the first caller number and joins is the normalised callee: "0571-8877 6656"
    // gives 057188776656.
    EXPECT_EQ(Requests("/views/contact.mvc?method=conference")[0].body,
              "customerId=20460&compere=13812345678&joins=057188776656");

    // A link with nothing to dial says so and changes nothing.
    const size_t before = platform.boxes.size();
    // A number with letters in it gives only a message box; the callee box and the call count stay
    // unchanged.
    main->TakeArguments({QStringLiteral("zorvane"), QStringLiteral("tel:0571-CALL-NOW")});
    ASSERT_EQ(platform.boxes.size(), before + 1);
    EXPECT_EQ(platform.boxes.back().text, Gbk("无法拨打：该链接中没有可拨打的电话号码。"));
    EXPECT_EQ(platform.boxes.back().style, 0x30);
    EXPECT_EQ(callee->text(), QStringLiteral("057188776656"));
    EXPECT_EQ(calls(), 1u);
}

TEST_F(LoginTest, ClosingBeforeASignInEndsTheProgramAfterwardsItDoesNot) {
    Open();
    // Cancel before any sign-in ends the program, counted once in platform.ends.
    QTest::mouseClick(login->按钮_取消, Qt::LeftButton);
    EXPECT_EQ(platform.ends, 1);
    ZV_WAIT(!login);

    platform.ends = 0;
    // A fresh main window, so the second half starts with no login window and no sign-in.
    delete main;
    Open();
    FillRight();
    login->SignIn();
    ZV_WAIT(!login);
    LoginWindow* again = main->OpenLoginWindow();
    // While one login window is open, OpenLoginWindow returns that same window again.
    EXPECT_EQ(main->OpenLoginWindow(), again) << "a second login window";
    again->close();
    EXPECT_EQ(platform.ends, 0);
}

TEST_F(LoginTest, TheBannerIsFetchedOnlyWhenMissingAndItsLinksOpen) {
    Open();
    // The banner is fetched once at opening; clicking it and the register link opens two URLs, and
    // clicking the captcha picture fetches another captcha.
    EXPECT_EQ(Requests("/qarlo/gonggao.png").size(), 1u);
    EXPECT_FALSE(login->画板_公告->pixmap().isNull());
    QTest::mouseClick(login->画板_公告, Qt::LeftButton);
    QTest::mouseClick(login->超级链接框_注册, Qt::LeftButton);
    ASSERT_EQ(platform.urls.size(), 2u);
    EXPECT_EQ(platform.urls[0], "http://" + portal.host() + "/qarlo/gonggao.html");
    EXPECT_EQ(platform.urls[1], "http://" + portal.host() + "/qarlo/reg.html");
    EXPECT_FALSE(login->画板_验证码->pixmap().isNull());
    QTest::mouseClick(login->画板_验证码, Qt::LeftButton);
    EXPECT_EQ(Requests("/captcha.jpg").size(), 2u);
    // An empty banner file is kept, not fetched again.
    FILE* f = fopen(Proc().bannerPath.c_str(), "w");
    fclose(f);
    LoginWindow w(platform, {}, keepRunning);
    w.Open();
    EXPECT_EQ(Requests("/qarlo/gonggao.png").size(), 1u);
    EXPECT_TRUE(w.画板_公告->pixmap().isNull());
    // Set before the stack login window is destroyed at the end of the test, so keepRunning
    // answers true from then on.
    keepsRunning = true;
}

TEST_F(LoginTest, TheFreeSwitchCountsOnlyAsTheExactFirstArgument) {
    struct Row {
        QStringList args;
        bool free;
    };
    // The switch counts only as exactly "/free" in the first argument place; other case or another
    // place does not count.
    const std::vector<Row> rows = {
        {{"zorvane", "/free"}, true},
        {{"zorvane", "/FREE"}, false},
        {{"zorvane", "x", "/free"}, false},
        {{"zorvane"}, false},
    };
    for (const Row& r : rows) {
        // Built without LoginFirst, so the dial tab exists right after construction.
        MainWindow w(platform, r.args);
        EXPECT_EQ(w.dialTab->组合框_主叫号码->isEditable(), r.free)
            << r.args.join(' ').toStdString();
        // Under /free the window can be resized and has a maximize button.
        EXPECT_EQ(w.minimumSize() != w.maximumSize(), r.free);
        EXPECT_EQ(bool(w.windowFlags() & Qt::WindowMaximizeButtonHint), r.free);
    }
}

TEST_F(LoginTest, UnderFreeEnterInTheCallerBoxAddsNothingToItsList) {
    MainWindow w(platform, {QStringLiteral("zorvane"), QStringLiteral("/free")});
    QComboBox* caller = w.dialTab->组合框_主叫号码;
    caller->addItem(QStringLiteral("13812345678"), 1);
    caller->lineEdit()->clear();
    QTest::keyClicks(caller->lineEdit(), QStringLiteral("13900009999"));
    // An editable QComboBox would normally add the text to its list on Return; under /free the
    // count stays 1 and the typed text stays current.
    QTest::keyClick(caller->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(caller->count(), 1);
    EXPECT_EQ(caller->currentText(), QStringLiteral("13900009999"));
}

// Typing, pasting and an input method's commits count against a box's limit; what the program
// puts there does not.
TEST_F(LoginTest, TypingLimitsCountWhatTheUserTypesOnly) {
    // Windows made only for their boxes; keepsRunning is set at the end before they are destroyed.
    LoginWindow login(platform, {}, keepRunning);
    MainWindow m(platform, {QStringLiteral("zorvane")});
    ForwardEditWindow edit(nullptr, {});
    const QString mixed = QStringLiteral("12一34567890123456");
    struct Row {
        QLineEdit* box;
        int limit;
        QString fromMixed; // what a commit of mixed puts into the empty box
    };
    const std::vector<Row> rows = {
        {login.编辑框_用户, 8, QString()}, // its validator takes digits only, or nothing
        {login.编辑框_密码, 12, mixed.left(12)},
        {m.settingsTab->编辑框_转接号码, 12, QStringLiteral("123456789012")}, // the digits only
        {edit.编辑框_转接号码, 12, QStringLiteral("123456789012")},
    };
    auto commit = [](QLineEdit* box, const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(box, &e);
    };
    for (const Row& r : rows) {
        const std::string name = r.box->objectName().toStdString();
        // Put there by the program with four characters over the limit, and accepted whole.
        const QString longer = QString(r.limit + 4, QLatin1Char('7'));
        r.box->setText(longer);
        EXPECT_EQ(r.box->text(), longer) << name;
        QTest::keyClick(r.box, Qt::Key_End);
        QTest::keyClicks(r.box, QStringLiteral("1"));
        commit(r.box, QStringLiteral("2"));
        EXPECT_EQ(r.box->text(), longer) << name << ": typing made it longer";
        // Shorter, but still over the limit: no room to type.
        QTest::keyClick(r.box, Qt::Key_Backspace);
        QTest::keyClicks(r.box, QStringLiteral("3"));
        EXPECT_EQ(r.box->text(), longer.left(r.limit + 3)) << name;
        r.box->clear();
        // Typing limit + 3 fives into the empty box keeps the first limit of them.
        QTest::keyClicks(r.box, QString(r.limit + 3, QLatin1Char('5')));
        EXPECT_EQ(r.box->text(), QString(r.limit, QLatin1Char('5'))) << name;
        r.box->clear();
        commit(r.box, QStringLiteral("1234567890123456"));
        EXPECT_EQ(r.box->text(), QStringLiteral("1234567890123456").left(r.limit)) << name;
        r.box->clear();
        // The user box's validator rejects the mixed commit and stays empty; the password box
        // keeps its first 12 characters, the Chinese one among them; the forward boxes keep the
        // first 12 digits.
        commit(r.box, mixed);
        EXPECT_EQ(r.box->text(), r.fromMixed) << name;
        // Pasted text is cut to what fits, also over a longer text the program put there.
        r.box->clear();
        QApplication::clipboard()->setText(QStringLiteral("1234567890123456"));
        r.box->paste();
        EXPECT_EQ(r.box->text(), QStringLiteral("1234567890123456").left(r.limit))
            << name << ": paste";
        r.box->setText(longer);
        // Over a text already past the limit, a paste can only replace the two selected
        // characters, so "12" goes in and the length stays at limit + 4.
        r.box->setSelection(1, 2);
        r.box->paste();
        EXPECT_EQ(r.box->text(), longer.left(1) + QStringLiteral("12") + longer.mid(3))
            << name << ": paste over";
    }
    keepsRunning = true;
}

TEST_F(LoginTest, UnderFreeTheTabControlFollowsTheWindow) {
    MainWindow w(platform, {QStringLiteral("zorvane"), QStringLiteral("/free")});
    w.show();
    w.resize(500, 700);
    // The resize is applied asynchronously, so the test waits for the central widget's new width.
    ZV_WAIT_EQ(w.centralWidget()->width(), 500);
    const QWidget* c = w.centralWidget();
    // Under /free the tab control is one pixel narrower and five pixels lower than the central
    // widget, and the browser is 21 pixels lower than the central widget.
    EXPECT_EQ(w.选择夹->width(), c->width() - 1);
    EXPECT_EQ(w.选择夹->height(), c->height() - 0 - 5);
    EXPECT_EQ(w.settingsTab->互联网浏览器->width(), w.选择夹->width());
    EXPECT_EQ(w.settingsTab->互联网浏览器->height(), c->height() - 21);
}

TEST_F(LoginTest, APortalThatIsDownFailsTheSignInQuickly) {
    Open();
    FillRight();
    // An empty path makes every request refused, the captcha refetch included, so its picture ends
    // up empty.
    portal.SetFault("", zvdev::Fault::Refuse);
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].style, 112);
    EXPECT_TRUE(login->画板_验证码->pixmap().isNull());
    EXPECT_TRUE(login->按钮_登录->isEnabled());
    portal.ClearFaults();
}

TEST_F(LoginTest, AnOverviewThatDoesNotConvertLeavesTheWindowAsItWas) {
    Open();
    FillRight();
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    ASSERT_TRUE(SignedIn());
    const QString balance = Label("标签_余额")->text();
    // A page that is not UTF-8, and one cut short, each leave the balance and the two forwards as
    // they were.
    for (auto fault : {zvdev::Fault::NotUtf8, zvdev::Fault::Cut}) {
        portal.SetFault("/views/myzorvane/main.jsp", fault);
        main->RefreshAccountOverview();
        EXPECT_EQ(Label("标签_余额")->text(), balance) << zvdev::FaultName(fault);
        EXPECT_EQ(main->settingsTab->列表框_转接号码->count(), 2);
        portal.ClearFaults();
    }
    // The session lapsed: the sign-in page is no account page, and shows nothing.
    portal.ExpireSessions();
    // After the sessions expire, the refresh reports SignedOut and still changes nothing shown.
    EXPECT_EQ(main->RefreshAccountOverview().verdict, Verdict::SignedOut);
    EXPECT_EQ(Label("标签_余额")->text(), balance);
    EXPECT_EQ(main->settingsTab->列表框_转接号码->count(), 2);
}

} // namespace

namespace {

// The sign-in shows that it waits, as every other request does, and "登陆" cannot start a
// second one meanwhile.
TEST_F(LoginTest, ASignInThatWaitsShowsTheBusyCursor) {
    Open();
    FillRight();
    // The login reply is held back until ClearFaults.
    portal.SetFault("/views/customer.mvc?method=login", zvdev::Fault::Stall);
    bool busy = false, disabled = false;
    QTimer look;
    // Every 5 ms, once the login request has reached the portal, the timer samples the override
    // cursor and the button, then stops itself and releases the reply.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (Requests("/views/customer.mvc?method=login").empty()) return;
        look.stop();
        const QCursor* c = QGuiApplication::overrideCursor();
        busy = c && c->shape() == Qt::WaitCursor;
        disabled = !login->按钮_登录->isEnabled();
        portal.ClearFaults(); // the stalled reply now arrives
    });
    look.start(5);
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    // The click returns only after the timer has fired, so both samples were taken while the
    // sign-in waited.
    EXPECT_TRUE(busy);
    EXPECT_TRUE(disabled);
    ZV_WAIT(SignedIn());
    // The busy cursor is removed once the sign-in ends.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

namespace {

// "取消" while a sign-in waits ends the wait, not the program: "登陆" works again, with a new
// captcha, and nothing is said.
TEST_F(LoginTest, CancelWhileASignInWaitsEndsTheWaitNotTheProgram) {
    Open();
    FillRight();
    portal.SetFault("/views/customer.mvc?method=login", zvdev::Fault::Stall);
    // The captcha count before the sign-in, so the check further down can show that cancelling
    // fetched exactly one new captcha.
    const size_t captchas = Requests("/captcha.jpg").size();
    QTimer look;
    // Clicks Cancel once the stalled login request has reached the portal.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (Requests("/views/customer.mvc?method=login").empty()) return;
        look.stop();
        QTest::mouseClick(login->按钮_取消, Qt::LeftButton);
    });
    look.start(5);
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    // The fault is cleared only after the click returns, so nothing answered the cancelled wait.
    portal.ClearFaults();
    EXPECT_EQ(platform.ends, 0);
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(login->按钮_登录->isEnabled());
    EXPECT_TRUE(login->编辑框_验证码->text().isEmpty());
    EXPECT_EQ(Requests("/captcha.jpg").size(), captchas + 1);
    EXPECT_TRUE(platform.boxes.empty());
    // And signs in with the new captcha.
    login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
    QTest::mouseClick(login->按钮_登录, Qt::LeftButton);
    ZV_WAIT(SignedIn());
}

} // namespace
