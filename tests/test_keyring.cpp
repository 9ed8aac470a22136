// The remembered password with and without the desktop's keyring. The keyring tests run in a
// private D-Bus session with GNOME Keyring (tests/support/with-keyring.sh).
#include "gui/base/keyring.h"
#include "gui/windows/loginwindow.h"
#include "tests/support/window_fixture.h"

#include <dlfcn.h>

using namespace zv;
using zvtest::WindowTest;

namespace {

const Text kAccount = "95013825";

class KeyringTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        Process p = Proc();
        p.libraryDir = ZORVANE_PROGRAM_DIR; // where the keyring module is built
        UseFiles(p);
    }
    // A login window as start-up opens it; closing it leaves the program running.
    LoginWindow* Open() {
        auto* w = new LoginWindow(platform, {}, [] { return true; });
        w->Open();
        return w;
    }
    void Close(LoginWindow* w) {
        QPointer<LoginWindow> gone = w;
        w->close();
        ZV_WAIT(!gone);
    }
    Text InKeyring(const Text& account = kAccount) {
        Text password;
        return keyring::Read(account, password) == keyring::Result::kDone ? password
                                                                          : Text("(none)");
    }
    static bool ModuleLoaded() {
        const Text path = Text(ZORVANE_PROGRAM_DIR) + "/" + names::kKeyringModule;
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h) dlclose(h);
        return h != nullptr;
    }
};

TEST_F(KeyringTest, WithoutASessionBusTheScrambleStaysInTheFileAndNothingIsLoaded) {
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    LoginWindow* w = Open();
    w->编辑框_用户->setText(ToQ(kAccount));
    w->编辑框_密码->setText(QStringLiteral("pw"));
    QTest::mouseClick(w->选择框_记住密码, Qt::LeftButton);
    EXPECT_EQ(UnscramblePassword(Setting("phone", "pass")), "pw");
    Close(w);
    w = Open();
    EXPECT_EQ(w->编辑框_密码->text(), QStringLiteral("pw"));
    QTest::mouseClick(w->选择框_记住密码, Qt::LeftButton);
    EXPECT_EQ(Setting("phone", "pass"), "");
    Close(w);
    EXPECT_FALSE(keyring::Available());
    EXPECT_FALSE(ModuleLoaded()) << "no D-Bus or keyring library without a session bus";
}

TEST_F(KeyringTest, WithTheSecretServiceThePasswordLivesThereAndNotInTheFile) {
    if (!keyring::Available()) {
        // A keyring that runs but is not reached is the client's fault (its module, its bus).
        ASSERT_NE(qEnvironmentVariable("ZORVANE_KEYRING_UP"), QStringLiteral("1"))
            << "the keyring runs but is not reached";
        GTEST_SKIP() << "no Secret Service answers on this session bus";
    }
    keyring::Remove(kAccount);
    LoginWindow* w = Open();
    w->编辑框_用户->setText(ToQ(kAccount));
    w->编辑框_密码->setText(QStringLiteral("pw"));
    QTest::mouseClick(w->选择框_记住密码, Qt::LeftButton);
    EXPECT_EQ(Setting("phone", "selected"), "1");
    EXPECT_EQ(Setting("phone", "user"), kAccount);
    EXPECT_EQ(Setting("phone", "pass"), "");
    EXPECT_EQ(InKeyring(), "pw");
    QTest::keyClick(w->编辑框_密码, Qt::Key_X);
    EXPECT_EQ(InKeyring(), "pwx");
    EXPECT_EQ(Setting("phone", "pass"), "");
    Close(w);

    w = Open();
    EXPECT_TRUE(w->选择框_记住密码->isChecked());
    EXPECT_EQ(w->编辑框_密码->text(), QStringLiteral("pwx"));
    Close(w);

    // A file from before the keyring: its scramble is read, and moves at the next save.
    WriteProfileValue(Proc().settingsPath, "phone", "pass", ScramblePassword("old"));
    keyring::Remove(kAccount);
    w = Open();
    EXPECT_EQ(w->编辑框_密码->text(), QStringLiteral("old"));
    Close(w);
    EXPECT_EQ(Setting("phone", "pass"), "");
    EXPECT_EQ(InKeyring(), "old");

    // Another account takes the place of the remembered one.
    w = Open();
    w->编辑框_用户->setText(QStringLiteral("95019999"));
    QTest::keyClick(w->编辑框_密码, Qt::Key_Y);
    EXPECT_EQ(InKeyring("95019999"), "oldy");
    EXPECT_EQ(InKeyring(), "(none)");
    // Unticking forgets it in both places.
    QTest::mouseClick(w->选择框_记住密码, Qt::LeftButton);
    EXPECT_EQ(Setting("phone", "selected"), "0");
    EXPECT_EQ(Setting("phone", "pass"), "");
    EXPECT_EQ(InKeyring("95019999"), "(none)");
    Close(w);
}

// A keyring that would ask the person first (to be created, or unlocked), where the person
// declines: it is asked once in a run, and the password goes into the file with a word about it.
class DeclinedKeyringTest : public KeyringTest {
  protected:
    void SetUp() override {
        KeyringTest::SetUp();
        Process p = Proc();
        p.libraryDir = ZORVANE_FAKE_KEYRING_DIR;
        UseFiles(p);
        // A session bus is named; the fake module asks nobody on it.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    }
    void TearDown() override {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        KeyringTest::TearDown();
    }
    static int Asked() {
        void* h = dlopen(ZORVANE_FAKE_KEYRING_DIR "/zvkeyring.so", RTLD_NOW | RTLD_NOLOAD);
        if (!h) return 0;
        const int n = reinterpret_cast<int (*)()>(dlsym(h, "fake_keyring_calls"))();
        dlclose(h);
        return n;
    }
    // Says so once, next to the remember box, naming the file and that only this user reads it.
    static void ExpectToldAboutTheFile(LoginWindow* w) {
        EXPECT_TRUE(w->标签_密码位置->isVisibleTo(w));
        EXPECT_EQ(w->标签_密码位置->text(), U("密码保存在设置文件中，仅本用户可读"));
        const QString tip = w->选择框_记住密码->toolTip();
        EXPECT_TRUE(tip.contains(QString::fromStdString(Proc().settingsPath))) << tip.toStdString();
        EXPECT_TRUE(tip.contains(U("只有您本人"))) << tip.toStdString();
    }
};

TEST_F(DeclinedKeyringTest, ACreationDeclinedIsNotAskedAgain) {
    LoginWindow* w = Open();
    EXPECT_FALSE(w->标签_密码位置->isVisibleTo(w));
    w->编辑框_用户->setText(ToQ(kAccount));
    w->编辑框_密码->setText(QStringLiteral("pw"));
    QTest::mouseClick(w->选择框_记住密码, Qt::LeftButton);
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(UnscramblePassword(Setting("phone", "pass")), "pw");
    ExpectToldAboutTheFile(w);
    QTest::keyClick(w->编辑框_密码, Qt::Key_X);
    EXPECT_EQ(UnscramblePassword(Setting("phone", "pass")), "pwx");
    Close(w);
    EXPECT_EQ(Asked(), 1) << "the keyring asked again in the same run";
    // The next opening reads it from the file and says where it is kept, without the line.
    w = Open();
    EXPECT_EQ(w->编辑框_密码->text(), QStringLiteral("pwx"));
    EXPECT_TRUE(w->选择框_记住密码->toolTip().contains(U("设置文件")));
    EXPECT_FALSE(w->标签_密码位置->isVisibleTo(w));
    Close(w);
    EXPECT_EQ(Asked(), 1);
}

TEST_F(DeclinedKeyringTest, AnUnlockDeclinedIsNotAskedAgain) {
    WriteProfileValue(Proc().settingsPath, "phone", "selected", "1");
    WriteProfileValue(Proc().settingsPath, "phone", "user", kAccount);
    LoginWindow* w = Open(); // the password is looked for in the keyring
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(w->编辑框_密码->text(), QString());
    QTest::keyClicks(w->编辑框_密码, QStringLiteral("pw"));
    EXPECT_EQ(UnscramblePassword(Setting("phone", "pass")), "pw");
    ExpectToldAboutTheFile(w);
    Close(w);
    EXPECT_EQ(Asked(), 1) << "the keyring asked again in the same run";
}

} // namespace
