// The client on people's desktops: windows tied to the window they belong to, a name for every
// control a screen reader reaches, and where the keyboard goes.
#include "gui/base/activation.h"
#include "gui/base/instance.h"
#include "gui/windows/forwardedit.h"
#include "tests/support/signed_in.h"

#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QWindow>

using namespace zv;
using zvtest::SignedInTest;

namespace {

// Every test here starts from SignedInTest's state, whose main window, fake platform and portal
// the tests use; TiedTo returns the window a widget's native window is transient for, or null when
// the widget or its native window does not exist yet.
class DesktopTest : public SignedInTest {
  protected:
    static QWindow* TiedTo(QWidget* w) {
        return w && w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
    }
};

// Each row opens a secondary window and names the window that must own it; the rows run in order,
// because the phone book row stores book and the add contact row opens its window from that book.
TEST_F(DesktopTest, EverySecondaryWindowBelongsToTheWindowItWasOpenedFrom) {
    QWindow* mainWindow = main->windowHandle();
    ASSERT_NE(mainWindow, nullptr);
    struct Row {
        const char* what;
        std::function<QWidget*()> open;
        std::function<QWidget*()> owner;
    };
    PhoneBookWindow* book = nullptr;
    const std::vector<Row> rows = {
        {"login", [this] { return main->OpenLoginWindow(); }, [this] { return main; }},
        {"phone book", [&] { return book = main->OpenPhoneBook(); }, [this] { return main; }},
        {"add contact",
         [&] {
             book->AddContact();
             return book->addWindow();
         },
         [&] { return book; }},
        {"call history", [this] { return main->OpenHistory(); }, [this] { return main; }},
        {"balance threshold", [this] { return main->OpenBalanceAlert(); }, [this] { return main; }},
        {"balance over time", [this] { return main->OpenTrend(); }, [this] { return main; }},
        {"about", [this] { return main->OpenAbout(); }, [this] { return main; }},
        {"skin", [this] { return main->OpenSkinWindow(); }, [this] { return main; }},
        {"forwarding number",
         [this] {
             // A forwarding number is selected first so that EditSelected has an entry to open.
             main->settingsTab->列表框_转接号码->setCurrentRow(0);
             return main->settingsTab->EditSelected();
         },
         [this] { return main; }},
    };
    for (const Row& r : rows) {
        QPointer<QWidget> w = r.open();
        ASSERT_TRUE(w) << r.what;
        EXPECT_TRUE(w->isVisible()) << r.what;
        // The new window's native window must be transient for the owner's, so that the window
        // manager keeps it with its owner.
        EXPECT_EQ(TiedTo(w), r.owner()->windowHandle()) << r.what;
        // X11 window managers keep only a dialog (or a tool window) above its owner.
        EXPECT_TRUE(w->windowType() == Qt::Dialog || w->windowType() == Qt::Tool) << r.what;
        // The phone book is left open because the next row opens its add window and expects the
        // book to own it.
        if (r.what != std::string("phone book")) {
            w->close();
            // The QPointer turns null if closing deletes the window, so waiting for either null or
            // hidden covers both ways a window may go.
            ZV_WAIT(!w || !w->isVisible());
        }
    }
}

// Every control a person reaches with Tab or a screen reader, and its name.
struct Control {
    // The name as a screen reader would say it, with the role it reports and the widget behind it,
    // which can be null.
    QString name;
    QAccessible::Role role;
    QWidget* widget;
};

// A control is anything whose role is in the set, or any widget that takes focus with the Tab key
// even when its role is not listed.
bool IsControl(QAccessibleInterface* a) {
    static const QSet<QAccessible::Role> roles = {
        QAccessible::PushButton,   QAccessible::CheckBox,   QAccessible::ComboBox,
        QAccessible::EditableText, QAccessible::List,       QAccessible::Table,
        QAccessible::Slider,       QAccessible::Link,       QAccessible::PageTab,
        QAccessible::SpinBox,      QAccessible::RadioButton};
    // A tab list is named after its current tab: the tabs are the controls.
    if (a->role() == QAccessible::PageTabList) return false;
    QWidget* w = qobject_cast<QWidget*>(a->object());
    // & binds tighter than &&, so the focus policy is tested for its TabFocus bit.
    return roles.contains(a->role()) || (w && w->focusPolicy() & Qt::TabFocus);
}

// What a screen reader says a control is: its name; for a drop-down list, whose name on Linux is
// the item it shows, the label beside it, else the group it stands in.
QString SaysWhatItIs(QAccessibleInterface* a) {
    // Any role but a drop-down list is named by its accessible Name.
    if (a->role() != QAccessible::ComboBox) return a->text(QAccessible::Name);
    QString group;
    // A static text label wins at once; any other labelling object, a group box for example, is
    // only remembered, and when several are found the last one counts.
    for (const auto& [label, relation] : a->relations(QAccessible::Label)) {
        QString words = label->text(QAccessible::Name);
        // A trailing ASCII or full-width colon is dropped, so a label "主叫号码：" names its list
        // "主叫号码".
        words.remove(QRegularExpression(QStringLiteral("[:：]$")));
        if (label->role() == QAccessible::StaticText) return words;
        group = words;
    }
    return group;
}

void Collect(QAccessibleInterface* a, std::vector<Control>& out) {
    // Hidden parts are skipped along with their subtrees, which is why the tab test below makes
    // each tab current before collecting.
    if (!a || a->state().invisible) return;
    QWidget* w = qobject_cast<QWidget*>(a->object());
    if (IsControl(a)) out.push_back({SaysWhatItIs(a), a->role(), w});
    // A list's or a table's rows are its items, not controls.
    if (a->role() == QAccessible::List || a->role() == QAccessible::Table) return;
    for (int i = 0; i < a->childCount(); ++i) {
        QAccessibleInterface* c = a->child(i);
        // Windows of their own are looked at on their own.
        if (QWidget* cw = c ? qobject_cast<QWidget*>(c->object()) : nullptr; cw && cw->isWindow())
            continue;
        Collect(c, out);
    }
}

// The collection starts from the window's own accessible interface and walks down in the order of
// its children.
std::vector<Control> Controls(QWidget* window) {
    std::vector<Control> out;
    Collect(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

// No control without a name, none that shares its name with another of its window.
void ExpectNamed(QWidget* window) {
    // The object name labels each failure with the window and the control it concerns.
    const std::string which = window->objectName().toStdString();
    QMap<QString, int> seen;
    for (const Control& c : Controls(window)) {
        const std::string object = c.widget ? c.widget->objectName().toStdString() : "?";
        EXPECT_FALSE(c.name.trimmed().isEmpty()) << which << ": " << object << " has no name";
        // Comparing with exactly 2 reports a shared name once, however many more controls share
        // it.
        if (++seen[c.name] == 2)
            ADD_FAILURE() << which << ": two controls named " << c.name.toStdString();
    }
}

QString NameOf(QWidget* w) {
    return SaysWhatItIs(QAccessible::queryAccessibleInterface(w));
}

// Each named control must report exactly its label's words; after that every tab of the main
// window and every secondary window must pass ExpectNamed.
TEST_F(DesktopTest, EveryControlHasANameOfItsOwnInTheWordsOfItsLabel) {
    const struct {
        QWidget* control;
        const char* name;
    } named[] = {
        {main->dialTab->组合框_主叫号码, "主叫号码"},
        {main->dialTab->编辑框_被叫号码, "被叫号码"},
        {main->dialTab->按钮_1, "1"},
        {main->dialTab->按钮_0, "0"},
        {main->dialTab->按钮_星号, "星号"},
        {main->dialTab->按钮_警号, "井号"},
        {main->settingsTab->编辑框_旧密码, "旧密码"},
        {main->settingsTab->编辑框_新密码, "新密码"},
        {main->settingsTab->编辑框_确认新密码, "确认新密码"},
        {main->settingsTab->组合框_转接类型, "转接类型"},
    };
    for (const auto& n : named)
        EXPECT_EQ(NameOf(n.control), U(n.name)) << n.control->objectName().toStdString();
    // A tab's controls are invisible until it is current, so each tab is made current in turn
    // before the main window is checked.
    for (int tab = 0; tab < main->选择夹->count(); ++tab) {
        main->选择夹->setCurrentIndex(tab);
        ExpectNamed(main);
    }

    LoginWindow* login = main->OpenLoginWindow();
    for (const auto& [control, name] :
         std::vector<std::pair<QWidget*, const char*>>{{login->编辑框_用户, "账号"},
                                                       {login->编辑框_密码, "密码"},
                                                       {login->编辑框_验证码, "验证码"},
                                                       {login->超级链接框_注册, "注册账号"}})
        EXPECT_EQ(NameOf(control), U(name));
    // The register link must report the Link role, not that of a button or text.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(login->超级链接框_注册)->role(),
              QAccessible::Link);
    ExpectNamed(login);
    login->close();

    PhoneBookWindow* book = main->OpenPhoneBook();
    ExpectNamed(book);
    book->AddContact();
    ExpectNamed(book->addWindow());
    book->addWindow()->close();
    // A forwarding number must be selected for EditSelected to open its editor.
    main->settingsTab->列表框_转接号码->setCurrentRow(0);
    ForwardEditWindow* edit = main->settingsTab->EditSelected();
    ExpectNamed(edit);
    edit->close();
    for (QWidget* w : std::initializer_list<QWidget*>{main->OpenHistory(), main->OpenBalanceAlert(),
                                                      main->OpenAbout(), main->OpenSkinWindow(),
                                                      main->OpenTrend()}) {
        ExpectNamed(w);
        w->close();
    }
    // The delete key says what a click does now.
    EXPECT_EQ(NameOf(main->dialTab->按钮_删除号码), U("删除最后一位"));
    main->dialTab->DeleteRightReleased();
    EXPECT_EQ(NameOf(main->dialTab->按钮_删除号码), U("清空被叫号码"));
}

// The order Tab goes through a window's controls.
std::vector<QString> TabOrder(QWidget* window, QWidget* from) {
    std::vector<QString> out;
    QWidget* w = from;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled())
            out.push_back(w->objectName());
        w = w->nextInFocusChain();
    } while (w != from);
    return out;
}

TEST_F(DesktopTest, TheLinkAndTheCaptchaAreReachedAndUsedWithTheKeyboard) {
    LoginWindow* login = main->OpenLoginWindow();
    const std::vector<QString> order = TabOrder(login, login->编辑框_用户);
    // The captcha picture is a stop of its own, between the captcha box and the check box, so it
    // can be reached without a mouse.
    const std::vector<QString> expected = {
        U("编辑框_用户"),     U("编辑框_密码"), U("编辑框_验证码"), U("画板_验证码"),
        U("选择框_记住密码"), U("按钮_登录"),   U("超级链接框1"),   U("按钮_取消")};
    EXPECT_EQ(order, expected);
    // Space on the focused captcha picture must fetch exactly one new picture from the portal.
    const size_t captchas = Requests("/captcha.jpg").size();
    login->画板_验证码->setFocus();
    QTest::keyClick(login->画板_验证码, Qt::Key_Space);
    EXPECT_EQ(Requests("/captcha.jpg").size(), captchas + 1);
    // Return on the link opens the registration page through the platform, which records the
    // address instead of opening it.
    QTest::keyClick(login->超级链接框_注册, Qt::Key_Return);
    ASSERT_EQ(platform.urls.size(), 1u);
    EXPECT_EQ(platform.urls[0], "http://" + portal.host() + "/qarlo/reg.html");
    // A screen reader presses the link as a click does.
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(login->超级链接框_注册);
    ASSERT_NE(link->actionInterface(), nullptr);
    // The screen reader's press action must open the page a second time, as a click would.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(platform.urls.size(), 2u);
    login->close();
}

TEST_F(DesktopTest, AfterTheSignInAndBackFromTheTrayTheKeyboardIsInTheCalleeBox) {
    EXPECT_EQ(main->focusWidget(), main->dialTab->编辑框_被叫号码) << "after the sign-in";
    // Focus is first moved to the window itself, so that only the restore can put it back in the
    // callee box.
    main->setFocus();
    main->hide();
    main->OnTrayEvent(TrayEvent::LeftReleased);
    EXPECT_EQ(main->focusWidget(), main->dialTab->编辑框_被叫号码) << "after a restore";
    // On another tab, what had the keyboard there keeps it.
    main->选择夹->setCurrentWidget(main->settingsTab);
    main->settingsTab->编辑框_备注->setFocus();
    main->hide();
    main->OnTrayEvent(TrayEvent::LeftReleased);
    EXPECT_EQ(main->focusWidget(), main->settingsTab->编辑框_备注);
}

TEST_F(DesktopTest, TheImportDialogSaysWhatItReads) {
    PhoneBookWindow* book = main->OpenPhoneBook();
    // The fake platform answers the file dialog from files; the test checks only the recorded
    // dialog, its title and its filter joined by '|' in GBK.
    platform.files = {""};
    book->ImportContacts();
    ASSERT_EQ(platform.dialogs.size(), 1u);
    EXPECT_EQ(platform.dialogs[0], Gbk("导入联系人|联系人文件 (*.txt *.csv *.vcf);;所有文件 (*)"));
}

// The real open-file dialog starts in the home folder, then in the folder of the file chosen.
TEST(OpenFileDialog, StartsAtHomeThenWhereTheLastFileWasChosen) {
    char tmpl[] = "/tmp/zvdialogXXXXXX";
    const QString folder = QString::fromLocal8Bit(mkdtemp(tmpl));
    // An empty file is enough to be chosen; the temporary QFile closes it at the end of the
    // statement.
    QFile(folder + QStringLiteral("/contacts.csv")).open(QIODevice::WriteOnly);
    DesktopPlatform platform;
    QStringList startedIn;
    QTimer poll;
    // OpenFileName blocks inside the modal dialog, so a timer polling every 5 ms finds that
    // dialog, records the folder it opened in, chooses the file and accepts it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        startedIn << dialog->directory().absolutePath();
        dialog->selectFile(folder + QStringLiteral("/contacts.csv"));
        static_cast<QDialog*>(dialog)->accept();
    });
    poll.start(5);
    EXPECT_EQ(platform.OpenFileName(nullptr, "x", ""), (folder + "/contacts.csv").toStdString());
    // The second call must open in the folder of the file chosen by the first.
    platform.OpenFileName(nullptr, "x", "");
    ASSERT_EQ(startedIn.size(), 2);
    EXPECT_EQ(startedIn[0], QDir::homePath());
    EXPECT_EQ(startedIn[1], folder);
    QDir(folder).removeRecursively();
}

TEST(StartupNotification, TheTimeItCarries) {
    // StartupTime reads the digits after "_TIME"; 4294967295 fits an unsigned long, and an id
    // without that part, with other characters after the digits, or empty gives 0.
    const std::pair<const char*, unsigned long> rows[] = {
        {"icewm-1234-host-zorvane-0_TIME98765", 98765},
        {"gnome-shell/zorvane/2-0-host_TIME4294967295", 4294967295UL},
        {"no-time-here", 0},
        {"odd_TIME12x", 0},
        {"", 0},
    };
    for (const auto& [id, time] : rows)
        EXPECT_EQ(StartupTime(id), time) << id;
}

// A later start hands its command line and its launcher's token to the running client.
TEST(HandOver, CarriesTheLaunchersToken) {
    char tmpl[] = "/tmp/zvrunXXXXXX";
    const std::string run = mkdtemp(tmpl);
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR points at a fresh directory for the length of the test, and its previous
    // value is put back afterwards.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run));
    std::vector<Launch> received;
    {
        SingleInstance first;
        // The first Claim becomes the running client; each launch handed to it is appended to
        // received.
        ASSERT_EQ(first.Claim({{QStringLiteral("zorvane")}, {}},
                              [&](const Launch& l) { received.push_back(l); }),
                  SingleInstance::Claimed::kFirst);
        SingleInstance later;
        const Launch mine{{QStringLiteral("zorvane"), QStringLiteral("tel:95013")},
                          {"wayland-token", "icewm-1-host-zorvane-0_TIME42"}};
        // A later Claim with the same argument list must hand its launch over, so its own callback
        // stays empty.
        EXPECT_EQ(later.Claim(mine, {}), SingleInstance::Claimed::kHandedOver)
            << "the running client did not take it";
        // ZV_WAIT lets the event loop run until the handed-over launch arrives.
        ZV_WAIT(received.size() == 1u);
        EXPECT_EQ(received[0].arguments, mine.arguments);
        EXPECT_EQ(received[0].token.xdg, mine.token.xdg);
        EXPECT_EQ(received[0].token.startupId, mine.token.startupId);
    }
    // An empty former value is treated as unset, so a variable that was set but empty comes back
    // unset.
    if (before.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", before);
    std::system(("rm -rf '" + run + "'").c_str());
}

// A message box belongs to the window in front, that asks it.
TEST(MessageBoxOwner, TheWindowInFront) {
    QWidget asking;
    asking.show();
    // The widget is made the active window so that the message box has a window in front to belong
    // to.
    QApplication::setActiveWindow(&asking);
    ASSERT_EQ(QApplication::activeWindow(), &asking);
    DesktopPlatform platform;
    QWindow* tiedTo = nullptr;
    QTimer poll;
    // MessageBox blocks until the box is closed, so a timer records the window the box is
    // transient for and then presses Return on it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible()) return;
        tiedTo = box->windowHandle()->transientParent();
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(5);
    platform.MessageBox("x", box::kOkButton);
    EXPECT_EQ(tiedTo, asking.windowHandle());
}

} // namespace
