/*
 * Exercises the desktop shell through gtest: the main window's program menu, account switching,
 * tray and timers, the platform's message boxes and page launcher, the About and skin windows, and
 * the skin library itself. Fixture tests drive widgets with QTest or by calling slots directly,
 * then check what the fake portal and the recording platform logged (urls, ends, requests). Modal
 * boxes run their own event loops, so a QTimer is started before each one to find the active modal
 * widget and answer it from inside. SkinTest swaps in a recording skin library through an
 * environment variable and reads back the lines it wrote.
 */
#include "gui/base/skinlib.h"
#include "tests/support/files.h"
#include "tests/support/signed_in.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv;
using zvtest::ReadFile;
using zvtest::SignedInTest;
using zvtest::WindowTest;

namespace {

// Adds nothing to SignedInTest; it only gives these tests their own fixture name.
class ShellTest : public SignedInTest {};

TEST_F(ShellTest, MenuItemsOpenTheSitePagesAndWindows) {
    // findChild matches objectName, so each action must carry its visible text as its object name.
    auto trigger = [this](const char* item) {
        QAction* a = main->menuProgram->findChild<QAction*>(U(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    };
    // An empty QString marks a separator, matching how the loop below maps separators to
    // QString().
    const std::vector<QString> order = {U("主页(&H)"),
                                        U("充值(&P)"),
                                        QString(),
                                        U("号码选择(&R)"),
                                        U("切换账号(&C)"),
                                        U("呼转方案(&F)"),
                                        QString(),
                                        U("通话记录(&L)"),
                                        U("余额走势(&T)..."),
                                        U("余额提醒(&B)..."),
                                        U("检查门户(&K)..."),
                                        U("不再询问的程序(&D)..."),
                                        U("开机时启动"),
                                        QString(),
                                        U("关于Zorvane(&A)"),
                                        QString(),
                                        U("退出(&Q)")};
    const auto actions = main->menuProgram->actions();
    // The size is asserted first so that indexing actions by the positions of order stays in
    // range.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(actions[static_cast<qsizetype>(i)]->isSeparator()
                      ? QString()
                      : actions[static_cast<qsizetype>(i)]->text(),
                  order[i]);

    trigger("主页(&H)");
    trigger("充值(&P)");
    trigger("号码选择(&R)");
    // The three triggers append to platform.urls in menu order, all under the portal's host.
    const Text site = "http://" + portal.host();
    EXPECT_EQ(platform.urls,
              (std::vector<Text>{site + "/", site + "/qarlo/pay.html", site + "/qarlo/No.html"}));

    trigger("关于Zorvane(&A)");
    AboutWindow* about = main->about();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->parentWidget(), main);
    EXPECT_EQ(QApplication::activeModalWidget(), about);
    EXPECT_EQ(about->windowTitle(), U("关于OstrelZorvane"));
    // A second trigger while the window is open must return the same window, not build another.
    trigger("关于Zorvane(&A)");
    EXPECT_EQ(main->about(), about);
    QTest::mouseClick(about->按钮_确定, Qt::LeftButton);
    // Clicking OK releases the window, and the test waits for that rather than checking at once.
    ZV_WAIT(main->about() == nullptr);

    trigger("退出(&Q)");
    // Exit goes through the platform, which counts each end of the program once.
    EXPECT_EQ(platform.ends, 1);
}

TEST_F(ShellTest, SwitchingAccountCancelledKeepsTheEarlierData) {
    // The balance is taken before switching so the cancelled path can be compared against it.
    const QString balance = Label("标签_余额")->text();
    main->menuProgram->findChild<QAction*>(U("切换账号(&C)"))->trigger();
    LoginWindow* login = main->loginWindow();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), login);
    // Unlike the About window, the login window has no parent.
    EXPECT_EQ(login->parentWidget(), nullptr);
    QTest::mouseClick(login->按钮_取消, Qt::LeftButton);
    ZV_WAIT(main->loginWindow() == nullptr);
    // Cancelling the switch must not end the program.
    EXPECT_EQ(platform.ends, 0);
    EXPECT_EQ(Label("标签_余额")->text(), balance);
}

TEST_F(ShellTest, TrayAndMinimising) {
    // With a notification area, minimising hides the window; without one it must stay visible,
    // since nothing could bring it back.
    main->showMinimized();
    QCoreApplication::processEvents();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        ZV_WAIT(main->isHidden());
    else
        EXPECT_TRUE(main->isVisible()) << "hidden with no notification area to come back from";
    // A double click followed by a left release must leave the window shown and no longer
    // minimised.
    main->OnTrayEvent(TrayEvent::DoubleClicked);
    main->OnTrayEvent(TrayEvent::LeftReleased);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->windowState() & Qt::WindowMinimized);
    main->OnTrayEvent(TrayEvent::Menu);
    ZV_WAIT(main->menuProgram->isVisible());
    // The popup is hidden again so it does not stay open after the test.
    main->menuProgram->hide();
    EXPECT_EQ(main->tray->toolTip(), main->windowTitle());
    EXPECT_EQ(main->windowTitle(), U("Zorvane系统-") + QString::fromStdString(portal.host()));
}

TEST_F(ShellTest, TimersAndTheirTicks) {
    // Intervals are in milliseconds: 5000 is 5 s, 300000 is 5 min, 600000 is 10 min.
    EXPECT_EQ(main->时钟_优化内存->interval(), 5000);
    EXPECT_EQ(main->时钟_防止退出->interval(), 300000);
    EXPECT_EQ(main->时钟_更新公告->interval(), 600000);
    EXPECT_TRUE(main->时钟_更新公告->isActive());
    main->TickTrimMemory();

    // The keep-alive fetches the page the sign-in pointed the browser at.
    EXPECT_EQ(main->settingsTab->互联网浏览器->address(),
              "http://" + portal.host() + "/views/customer.mvc?method=show");
    // The browser's first fetch comes from sign-in; waiting for it before ClearLog means the count
    // below sees only the keep-alive's request.
    ZV_WAIT(main->settingsTab->互联网浏览器->fetches() == 1);
    portal.ClearLog();
    main->TickKeepAlive();
    ZV_WAIT_EQ(Requests("/views/customer.mvc?method=show").size(), 1u);
    // The keep-alive request must carry the session's cookie.
    EXPECT_NE(Requests("/views/customer.mvc?method=show")[0].cookie, "");

    const std::string banner = Proc().skinsFolder + "gonggao.png";
    // An "old" banner is written first, so a failed download can be told apart from a successful
    // one.
    std::ofstream(banner, std::ios::binary) << "old";
    portal.SetFault("/qarlo/gonggao.png", zvdev::Fault::Refuse);
    main->TickBanner(); // nothing arrives: the old banner stays
    portal.ClearFaults();
    EXPECT_EQ(ReadFile(banner), "old");
    // The banner timer stops after a tick even when the download failed, so the second try is made
    // by calling the tick directly.
    EXPECT_FALSE(main->时钟_更新公告->isActive());
    main->TickBanner();
    // A PNG file begins with one byte and then the letters PNG, so bytes 1 to 3 show a real image
    // arrived.
    EXPECT_EQ(ReadFile(banner).substr(1, 3), "PNG");
    EXPECT_FALSE(main->时钟_更新公告->isActive());
    // Only the successful fetch appears in the request log after ClearLog.
    EXPECT_EQ(Requests("/qarlo/gonggao.png").size(), 1u);
}

// Enter answers with the default button: the first, or the second when the style asks.
TEST(MessageBoxIcons, EnterAnswersWithTheDefaultButton) {
    DesktopPlatform platform;
    for (const auto& [style, answer] :
         std::vector<std::pair<int, int>>{{0x44, kYes}, {0x144, kNo}, {0x100, kOk}}) {
        // The timer is created before MessageBox blocks, so it fires every 5 ms inside the box's
        // loop; it is destroyed at the end of each row.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start(5);
        EXPECT_EQ(platform.MessageBox("x", style), answer) << std::hex << style;
    }
}

// The Enter that opened a question, held down or pressed again at once, does not answer it.
TEST(MessageBoxIcons, AnEnterHeldOrPressedAgainAtOnceDoesNotAnswerAQuestion) {
    DesktopPlatform platform;
    auto enter = [](bool autoRepeat) {
        QWidget* box = QApplication::activeModalWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), autoRepeat);
        // The key goes to the focused widget, the button Return acts on, or to the box when
        // nothing has focus.
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
    };
    // Held: its repeats answer nothing, a press of its own does.
    platform.enterGuardMs = 0;
    bool stillOpen = false;
    // A zero singleShot runs once the box's own loop is processing events.
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 5; ++i)
            enter(true);
        // The box must still be open after five repeated presses and before the real one.
        stillOpen = QApplication::activeModalWidget() != nullptr;
        enter(false);
    });
    EXPECT_EQ(platform.MessageBox("x", 0x44), kYes);
    EXPECT_TRUE(stillOpen);
    // Pressed again at once: ignored; the person then answers.
    platform.enterGuardMs = 60000;
    QTimer::singleShot(0, [&] {
        enter(false);
        stillOpen = QApplication::activeModalWidget() != nullptr;
        for (auto* b : QApplication::activeModalWidget()->findChildren<QAbstractButton*>())
            if (b->text() == U("否(&N)")) b->click();
    });
    EXPECT_EQ(platform.MessageBox("x", 0x44), kNo);
    EXPECT_TRUE(stillOpen);
}

// A page counts as opened only when the desktop's launcher says a browser took it.
TEST(OpenUrl, OnlyALauncherThatSaysSoHasOpenedThePage) {
    char tmpl[] = "/tmp/zvlauncherXXXXXX";
    // mkdtemp fills in the XXXXXX in place; putting the new directory first in PATH makes its
    // xdg-open be found before any other.
    const std::string dir = mkdtemp(tmpl);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(dir) + ":" + path);
    // The script writes its first argument to "asked" and then runs body, so each row controls the
    // launcher's exit.
    auto launcher = [&dir](const std::string& body) {
        std::ofstream(dir + "/xdg-open") << "#!/bin/sh\necho \"$1\" > '" << dir << "/asked'\n"
                                         << body << "\n";
        chmod((dir + "/xdg-open").c_str(), 0755);
    };
    DesktopPlatform platform;
    // Within 200 ms an exit status decides the result; the "sleep 2" row outlasts that wait and
    // still counts as opened.
    platform.openWaitMs = 200;
    struct Row {
        const char* what;
        std::string body;
        bool opened;
    };
    const Row rows[] = {
        {"a browser took it", "exit 0", true},
        {"no browser is set up", "exit 4", false},
        {"the browser keeps the launcher waiting", "sleep 2", true},
    };
    for (const Row& r : rows) {
        launcher(r.body);
        EXPECT_EQ(platform.OpenUrl("http://x/a b"), r.opened) << r.what;
        // The address, space included, must reach the launcher as one unchanged argument.
        EXPECT_EQ(zvtest::ReadFile(dir + "/asked"), "http://x/a b\n") << r.what;
    }
    unlink((dir + "/xdg-open").c_str());
    EXPECT_FALSE(platform.OpenUrl("http://x/")) << "no launcher at all";
    // PATH is restored so later tests do not find the removed directory first.
    qputenv("PATH", path);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(MessageBoxIcons, TwoIconBitsShowTheMoreSevere) {
    struct Row {
        int style;
        QMessageBox::Icon icon;
    };
    // When two icon bits are set, the more severe wins: 0x50 is 0x10 with 0x40 and shows Critical,
    // just as 0x10 alone does.
    const std::vector<Row> rows = {
        {0x00, QMessageBox::NoIcon},
        {0x10, QMessageBox::Critical},
        {0x20, QMessageBox::Question},
        {0x30, QMessageBox::Warning},
        {0x40, QMessageBox::Information},
        {0x50, QMessageBox::Critical}, // stop + information
        {0x64, QMessageBox::Question}, // Yes and No, question + information: the deletion's
                                       // question
        {0x70, QMessageBox::Warning},  // exclamation + information
    };
    DesktopPlatform platform;
    for (const Row& r : rows) {
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        bool seen = false;
        // The box runs its own loop; look at it from inside and answer it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->icon();
                seen = true;
                // Clicking the first button closes the box, so MessageBox returns and the next row
                // can begin.
                box->buttons().front()->click();
            }
        });
        poll.start(5);
        platform.MessageBox("x", r.style);
        // seen keeps a box that never appeared from passing as NoIcon.
        EXPECT_TRUE(seen) << r.style;
        EXPECT_EQ(shown, r.icon) << std::hex << r.style;
    }
}

TEST(AboutPlacement, NearTheMainWindow) {
    struct Row {
        int parentLeft, left;
    };
    // Each row gives a parent's left edge and the expected left edge; in the last row 644 is 1024
    // − 380, the 380-wide window held inside the 1024-wide screen.
    for (const Row r : {Row{100, 61}, Row{20, 20}, Row{700, 644}})
        EXPECT_EQ(NearParentPosition(380, 209, r.parentLeft, 302, 1024, 768).x(), r.left)
            << r.parentLeft;
}

TEST_F(WindowTest, TheAboutWindowShowsTheInstallationsTexts) {
    // The values are written before the window is built, because it reads them when constructed;
    // 3000 characters check nothing is cut.
    WriteProfileValue(Proc().settingsPath, "about", "ver", "2.0.1");
    WriteProfileValue(Proc().settingsPath, "about", "about", std::string(3000, 'x'));
    QWidget parent;
    AboutWindow w(&parent);
    EXPECT_EQ(w.标签_版本号->text(), QStringLiteral("2.0.1"));
    EXPECT_EQ(w.编辑框_公告->toPlainText().size(), 3000);
    EXPECT_TRUE(w.编辑框_公告->isReadOnly());
    // w lives on the stack, so delete-on-close is turned off to keep Qt from deleting it.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
}

// The program's calls to the skin library, through a library that records them.
class SkinTest : public WindowTest {
  protected:
    // The log variable is set and any loaded library dropped before the copy, so the next skin
    // call loads the recorder and logs to this test's file.
    void SetUp() override {
        WindowTest::SetUp();
        log = dir + "/skin.log";
        setenv("ZORVANE_SKIN_LOG", log.c_str(), 1);
        UnloadSkinLibrary();
        // The recorder is copied as Skin.so into the fixture's dir; removing that file is how the
        // missing-library test makes loading fail.
        std::system(("cp '" ZORVANE_SKIN_RECORDER "' '" + dir + "/Skin.so'").c_str());
        std::system(("mkdir -p '" + Proc().skinsFolder + "'").c_str());
    }
    void TearDown() override {
        UnloadSkinLibrary();
        unsetenv("ZORVANE_SKIN_LOG");
        WindowTest::TearDown();
    }
    // The log is deleted after reading, so each call returns only what happened since the previous
    // one; an empty result means no calls.
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        std::istringstream in(ReadFile(log));
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        std::remove(log.c_str());
        return out;
    }
    void Set(const char* key, const char* value) {
        WriteProfileValue(Proc().settingsPath, "set", key, value);
    }
    void AddSkin(const std::string& name) {
        // A minimal skin file: one palette entry is enough to be listed and attached.
        std::ofstream(Proc().skinsFolder + name) << "[palette]\nWindow=#ffffff\n";
    }
    std::string log;
};

TEST(SkinList, TheShippedSkinsThenTheUsersOwnEachNameOnce) {
    char tmpl[] = "/tmp/zvskinsXXXXXX";
    const std::string root = mkdtemp(tmpl), shipped = root + "/shipped/", own = root + "/own/";
    // Sets up mixed cases: an upper-case extension, a non-skin file, a dot file, a directory named
    // like a skin, and a name present in both folders.
    std::system(("mkdir -p '" + shipped + "' '" + own + "x.she' && touch '" + shipped + "a.she' '" +
                 shipped + "b.SHE' '" + shipped + "notes.txt' '" + own + "a.she' '" + own +
                 "c.she' '" + own + ".d.she'")
                    .c_str());
    QStringList got = SkinFiles(shipped, own);
    ASSERT_EQ(got.size(), 3);
    // Order within the shipped folder is not fixed, so the first two are checked by membership
    // only.
    const QStringList first = got.mid(0, 2);
    EXPECT_TRUE(first.contains(QStringLiteral("a.she")) && first.contains(QStringLiteral("b.SHE")))
        << "the shipped ones first";
    // The user's own a.she is dropped as a repeat of a shipped name, leaving only c.she.
    EXPECT_EQ(got.at(2), QStringLiteral("c.she"));
    // An empty own folder gives just the shipped list.
    EXPECT_EQ(SkinFiles(shipped, ""), first);
    std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(SkinTest, StartUpAppliesTheSavedSkin) {
    const std::string folder = Proc().skinsFolder;
    ApplySavedSkin();
    // With nothing saved, the bare folder is attached and the second argument is logged as
    // "(null)".
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AttachEx(" + folder + ",(null))"}));

    Set("skinF", "blue.she");
    Set("Aero", "1");
    ApplySavedSkin();
    // Aero 1 adds SetAero and the two adjustments, whose values are 0 while SD, BHD, LD and TMD
    // are unset.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"AttachEx(" + folder + "blue.she,(null))", "SetAero(1)",
                                        "AdjustHSV(0,0,0)", "AdjustAero(0,0,0,0,0,0,0,0,0)"}));
    Set("SD", "12");
    Set("BHD", "x");
    Set("LD", "40");
    Set("TMD", "300");
    ApplySavedSkin();
    // Only the last call is checked: TMD 300 arrives as AdjustAero's first argument.
    EXPECT_EQ(Calls().back(), "AdjustAero(300,0,0,0,0,0,0,0,0)");
    Set("Aero", "2"); // only 1 applies the adjustments
    ApplySavedSkin();
    // With Aero 2 only the AttachEx call is logged.
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(SkinTest, AMissingLibraryMakesTheCallsDoNothing) {
    // Removing the copy and unloading makes the next load fail; every later call then logs
    // nothing.
    std::remove((dir + "/Skin.so").c_str());
    UnloadSkinLibrary();
    Set("Aero", "1");
    ApplySavedSkin();
    SkinAdjustAero(10);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SkinTest, TheSkinWindowReadsTheSettingsAndEveryControlCallsAndWrites) {
    for (const char* n : {"b.she", "a.she", ".hidden.she", "notes.txt", "c.SHE"})
        AddSkin(n);
    // A directory named dir.she must not be listed as a skin.
    std::system(("mkdir '" + Proc().skinsFolder + "dir.she'").c_str());
    std::vector<QString> fsOrder;
    // Directory order is captured because the combo box lists skins in that order, not sorted.
    DIR* d = opendir(Proc().skinsFolder.c_str());
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "a.she" || n == "b.she" || n == "c.SHE")
            fsOrder.push_back(QString::fromStdString(n));
    }
    closedir(d);
    // Index 9 is past the three entries, so the window selects the last one, index 2.
    Set("skin", "9"); // past the end: the last entry
    Set("Aero", "0");
    Set("TMD", "300");
    Set("SD", "20");
    SkinWindow w(QPoint(600, 200), 14);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_EQ(w.组合框_皮肤选择->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.组合框_皮肤选择->itemText(i), fsOrder[static_cast<size_t>(i)]);
    EXPECT_EQ(w.组合框_皮肤选择->currentIndex(), 2);
    // The window opens to the left of the given point: 600 − 309 − 14 = 277.
    EXPECT_EQ(w.x(), 600 - 309 - 14);
    EXPECT_EQ(w.y(), 200);
    EXPECT_FALSE(w.选择框_设置窗体阴影->isChecked());
    EXPECT_TRUE(w.分组框_色调->isEnabled());
    // TMD 300 appears as 255 on the slider, while the saved value stays "300" because opening
    // writes nothing.
    EXPECT_EQ(w.滑块_透明度->value(), 255);
    EXPECT_EQ(w.滑块_色调->value(), 20);
    EXPECT_EQ(w.滑块_饱和度->value(), 0);
    EXPECT_TRUE(Calls().empty()) << "opening applied something";
    EXPECT_EQ(Setting("set", "TMD"), "300");

    // Typing a name and Enter in the text field choose nothing.
    w.组合框_皮肤选择->lineEdit()->setText(fsOrder[0]);
    QTest::keyClick(w.组合框_皮肤选择->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Setting("set", "skinF"), "");
    // Choosing by index saves both the index and the file name, then attaches that file.
    w.SkinChosen(1);
    EXPECT_EQ(Setting("set", "skin"), "1");
    EXPECT_EQ(Setting("set", "skinF"), fsOrder[1].toStdString());
    EXPECT_EQ(Calls().back(),
              "AttachEx(" + Proc().skinsFolder + fsOrder[1].toStdString() + ",(null))");

    QTest::mouseClick(w.选择框_设置窗体阴影, Qt::LeftButton);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetAero(1)"}));
    EXPECT_EQ(Setting("set", "Aero"), "1");
    QTest::mouseClick(w.选择框_设置窗体阴影, Qt::LeftButton);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetAero(0)"}));
    // The second click unchecks the box and disables the tint group; a third click enables it
    // again.
    EXPECT_FALSE(w.分组框_色调->isEnabled());
    QTest::mouseClick(w.选择框_设置窗体阴影, Qt::LeftButton);
    EXPECT_TRUE(w.分组框_色调->isEnabled());
    // Discards the log of the third click.
    Calls();

    w.滑块_饱和度->setValue(1000); // clamped
    EXPECT_EQ(w.滑块_饱和度->value(), 100);
    // One saturation change sends all three tint values (SD 20, saturation 100, brightness 0) and
    // saves all three.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AdjustHSV(20,100,0)"}));
    EXPECT_EQ(Setting("set", "BHD"), "100");
    EXPECT_EQ(Setting("set", "SD"), "20");
    EXPECT_EQ(Setting("set", "LD"), "0");
    w.滑块_亮度->setFocus();
    QTest::keyClick(w.滑块_亮度, Qt::Key_Right);
    QTest::keyClick(w.滑块_亮度, Qt::Key_PageUp);
    // Right adds 1 and PageUp adds 5, reaching 6; each step makes one call.
    EXPECT_EQ(w.滑块_亮度->value(), 6);
    EXPECT_EQ(Calls().size(), 2u);
    w.滑块_透明度->setValue(40);
    // The transparency slider saves TMD and passes it as AdjustAero's first argument.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AdjustAero(40,0,0,0,0,0,0,0,0)"}));
    EXPECT_EQ(Setting("set", "TMD"), "40");
}

TEST_F(SkinTest, TheMainWindowsButtonOpensOneSkinWindowThatClosesWhenLeft) {
    MainWindow m(platform, {QStringLiteral("zorvane")});
    m.show();
    QTest::mouseClick(m.图形按钮_皮肤, Qt::LeftButton);
    QPointer<SkinWindow> w = m.skinWindow();
    ASSERT_TRUE(w);
    // The skin window has no parent and is not modal.
    EXPECT_EQ(w->parentWidget(), nullptr);
    EXPECT_FALSE(w->isModal());
    // Opening again returns the window already shown.
    m.OpenSkinWindow();
    EXPECT_EQ(m.skinWindow(), w.data());
    QEvent leave(QEvent::WindowDeactivate);
    // Deactivating the window closes and deletes it, which clears the QPointer.
    QApplication::sendEvent(w, &leave);
    ZV_WAIT(!w);
}

TEST(SkinLibrary, AppliesPaletteTintAndAReadableTransparency) {
    // This loads the real skin library, not the recorder, and looks up its four entry points by
    // name.
    void* lib = dlopen(ZORVANE_SKIN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto attach = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(lib, "SkinH_AttachEx"));
    auto setAero = reinterpret_cast<int (*)(int)>(dlsym(lib, "SkinH_SetAero"));
    auto hsv = reinterpret_cast<int (*)(int, int, int)>(dlsym(lib, "SkinH_AdjustHSV"));
    auto aero = reinterpret_cast<int (*)(int, int, int, int, int, int, int, int, int)>(
        dlsym(lib, "SkinH_AdjustAero"));
    ASSERT_TRUE(attach && setAero && hsv && aero);
    QWidget window;
    window.show();
    const QPalette before = QApplication::palette();
    EXPECT_EQ(attach(ZORVANE_SKINS_DIR "/blue.she", nullptr), 1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#dce8f5")));
    // A missing skin file returns 0 and leaves the palette as it was.
    EXPECT_EQ(attach(ZORVANE_SKINS_DIR "/missing.she", nullptr), 0);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#dce8f5")));
    hsv(60, 50, 0);
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#dce8f5")));
    aero(255, 0, 0, 0, 0, 0, 0, 0, 0);
    // TMD 255 gives an opacity of about 0.45, stored in steps of 1/255, hence the range check.
    EXPECT_GE(window.windowOpacity(), 0.44); // 0.45, kept in steps of 1/255
    EXPECT_LT(window.windowOpacity(), 0.6);
    QWidget later;
    later.show();
    // A window shown afterwards gets the same opacity.
    EXPECT_DOUBLE_EQ(later.windowOpacity(), window.windowOpacity());
    setAero(0);
    // SetAero(0) restores full opacity but keeps the palette.
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#dce8f5")));
    setAero(1);
    aero(0, 0, 0, 0, 0, 0, 0, 0, 0); // a missing "TMD" never hides a window
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
    setAero(0);
    // The style sheet and palette are reset so later tests start from the defaults.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(before);
    // The library stays loaded: the application may still hold what it made.
}

} // namespace
