// A save the disk does not take is told where it was asked for, and nothing typed is lost.
#include "gui/windows/balancealertwindow.h"
#include "gui/windows/historywindow.h"
#include "gui/windows/loginwindow.h"
#include "gui/windows/phonebookwindow.h"
#include "store/callhistory.h"
#include "store/files.h"
#include "store/phonebook.h"
#include "tests/support/signed_in.h"

using namespace zv;
using zvtest::SignedInTest;

namespace {

class SavesTest : public SignedInTest {
  protected:
    void TearDown() override {
        SetWriteFailure(nullptr);
        SignedInTest::TearDown();
    }
    // From now on no file of the program's is written.
    void DiskFull() {
        SetWriteFailure([](const Text&) { return true; });
    }
};

TEST_F(SavesTest, TheWindowThatSavesSaysItDidNotAndKeepsWhatWasTyped) {
    PhoneBook(Proc().phoneBookPath).Store("Tom", "13900000001", "");
    PhoneBookWindow* book = main->OpenPhoneBook();
    DiskFull();

    // A contact: the window stays open with its texts.
    book->AddContact();
    QPointer<AddContactWindow> add = book->addWindow();
    add->编辑框_联系人->setText(U("王喆"));
    add->编辑框_号码->setText(QStringLiteral("13900000002"));
    add->SaveContact();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("保存失败：无法写入电话簿文件，联系人没有保存。"));
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->isVisible());
    EXPECT_EQ(add->编辑框_联系人->text(), U("王喆"));
    add->close();

    // A deletion: the contact is still listed.
    platform.boxes.clear();
    platform.answers = {kYes};
    book->超级列表框_联系人->selectRow(0);
    book->DeleteContact();
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, Gbk("删除失败：无法写入电话簿文件，联系人还在。"));
    EXPECT_EQ(book->超级列表框_联系人->rowCount(), 1);
    book->close();

    // The balance warning's threshold: the window stays.
    platform.boxes.clear();
    QPointer<BalanceAlertWindow> alert = main->OpenBalanceAlert();
    alert->编辑框_提醒金额->setText(QStringLiteral("20"));
    alert->Save();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("保存失败：无法写入设置文件，提醒金额和天数没有保存。"));
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    alert->close();

    // The remembered sign-in: the login window says so beside its box.
    LoginWindow* login = main->OpenLoginWindow();
    login->选择框_记住密码->click();
    EXPECT_TRUE(login->标签_密码位置->isVisible());
    EXPECT_EQ(login->标签_密码位置->text(), U("未能保存账号和密码：无法写入设置文件"));
}

// A call the history file could not take is told once, in the history window's status line,
// not in a box while dialling.
TEST_F(SavesTest, ACallTheHistoryCouldNotTakeIsToldInTheHistory) {
    DiskFull();
    main->dialTab->编辑框_被叫号码->setText(QStringLiteral("13900000002"));
    main->dialTab->PlaceCall();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("拨打成功，请等待接听电话！"));
    HistoryWindow* history = main->OpenHistory();
    EXPECT_EQ(history->标签_状态->text(), U("有 1 次通话未能记入通话记录：无法写入通话记录文件。"));
    history->close();
    ZV_WAIT(main->history() == nullptr);
    EXPECT_NE(main->OpenHistory()->标签_状态->text(),
              U("有 1 次通话未能记入通话记录：无法写入通话记录文件。"))
        << "told once";
}

} // namespace
