/*
 * Drives the dial tab and the call history window of a signed-in main window, against the fake
 * portal and platform from SignedInTest. Each placed call is kept in CallHistory and listed newest
 * first, with the phone book's name and an outcome. Choosing an entry fills the callee box, and
 * deleting or clearing acts on both the list and the file. The tests read the file through a fresh
 * CallHistory each time, so they see exactly what the window wrote.
 */
#include "store/callhistory.h"
#include "store/phonebook.h"
#include "tests/support/files.h"
#include "tests/support/signed_in.h"

#include <QMenu>
#include <QRegularExpression>

using namespace zv;
using zvtest::SignedInTest;

namespace {

class HistoryTest : public SignedInTest {
  protected:
    DialTab* dial() { return main->dialTab; }
    // Each call placed shows as one request to this portal path.
    std::vector<zvdev::LoggedRequest> Calls() {
        return Requests("/views/contact.mvc?method=conference");
    }
    CallHistory History() const { return CallHistory(Proc().callHistoryPath); }
    // Triggers the program menu's history action and returns the window it opened, or null if none
    // is open.
    HistoryWindow* OpenFromMenu() {
        main->menuProgram->findChild<QAction*>(U("通话记录(&L)"))->trigger();
        return main->history();
    }
    QTableWidget* List() { return main->history()->超级列表框_通话记录; }
    QStringList Row(int row) {
        QStringList cells;
        for (int col = 0; col < List()->columnCount(); ++col)
            cells << List()->item(row, col)->text();
        return cells;
    }
    void Dial(const char* number) {
        dial()->编辑框_被叫号码->setText(QString::fromLatin1(number));
        QTest::mouseClick(dial()->按钮_拨打, Qt::LeftButton);
    }
    // Entries are added one by one, so the last one seeded is listed first.
    void Seed(std::initializer_list<const char*> callees) {
        for (const char* c : callees)
            ASSERT_TRUE(History().Add(
                {"2025-03-18 09:00:00", "13812345678", c, {}, CallOutcome::Accepted}));
    }
};

TEST_F(HistoryTest, EachCallPlacedIsKeptWithTheContactsNameNewestFirst) {
    // The number is stored with blanks around it and must still match the dialed number.
    PhoneBook(Proc().phoneBookPath).Store(Gbk("张三"), " 13900001111 ", "");
    Dial("13900001111");
    portal.SetFault("/views/contact.mvc", zvdev::Fault::Refuse);
    // A refused call is still kept, as a failure, and it brings up a box.
    Dial("13900002222");
    portal.ClearFaults();
    // An empty number shows the second box.
    Dial(""); // nothing is sent, so nothing is kept
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(Calls().size(), 1u);

    ASSERT_NE(OpenFromMenu(), nullptr);
    EXPECT_EQ(main->history()->windowTitle(), U("通话记录"));
    ASSERT_EQ(List()->rowCount(), 2);
    const QStringList headers = {U("时间"), U("被叫号码"), U("姓名"), U("主叫号码"), U("结果")};
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(List()->horizontalHeaderItem(col)->text(), headers[col]);
    // Column 0 is the time, so the middle four are compared: callee, name, caller and outcome.
    EXPECT_EQ(Row(0).mid(1, 4), (QStringList{"13900002222", "", "13812345678", U("失败")}));
    EXPECT_EQ(Row(1).mid(1, 4), (QStringList{"13900001111", U("张三"), "13812345678", U("成功")}));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(Row(0)[0])
                    .hasMatch())
        << Row(0)[0].toStdString();

    // A call placed while the window is open shows at once; a reply that came back cut is
    // an unknown outcome. Opening again brings the same window forward.
    portal.SetFault("/views/contact.mvc", zvdev::Fault::Cut);
    // A reply that is cut off is kept with the unknown outcome.
    Dial("057188776655");
    portal.ClearFaults();
    ASSERT_EQ(List()->rowCount(), 3);
    EXPECT_EQ(Row(0).mid(1, 4), (QStringList{"057188776655", "", "13812345678", U("未知")}));
    HistoryWindow* open = main->history();
    EXPECT_EQ(OpenFromMenu(), open);
    // Counts top-level widgets by object name, to prove that reopening made no second window.
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows += w->objectName() == QStringLiteral("HistoryWindow");
    EXPECT_EQ(windows, 1);
}

TEST_F(HistoryTest, ChoosingAnEntryPutsItsNumberInTheCalleeBoxAndDialsNothing) {
    Seed({"111", "222", "333"});
    // Moves to another tab first, so the test can check that choosing an entry brings the dial tab
    // back.
    main->选择夹->setCurrentIndex(2);
    dial()->编辑框_被叫号码->setText(QStringLiteral("999"));

    // The callee box's context menu keeps its edit actions and offers the history.
    auto captions = [](QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    // The callee menu must hold the standard edit actions followed by a separator and the history
    // entry. The test owns both menus and deletes them.
    QMenu* standard = dial()->编辑框_被叫号码->createStandardContextMenu();
    QMenu* menu = dial()->CalleeMenu();
    const QStringList added = {QStringLiteral("-"), U("通话记录")};
    EXPECT_EQ(captions(menu), captions(standard) + added);
    delete standard;
    menu->actions().back()->trigger();
    delete menu;
    ASSERT_NE(main->history(), nullptr);
    // The click below uses coordinates, so the list has to be shown first.
    ZV_WAIT(List()->viewport()->isVisible());

    // Rows run 333, 222, 111, so row 1 is 222.
    const QRect r = List()->visualItemRect(List()->item(1, 2));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(dial()->编辑框_被叫号码->text(), QStringLiteral("222"));
    EXPECT_EQ(main->选择夹->currentWidget(), dial());
    ZV_WAIT(main->history() == nullptr);

    // Return on a selected row does what a double click does: row 2 is 111, and the window closes.
    OpenFromMenu();
    List()->setFocus();
    List()->selectRow(2);
    QTest::keyClick(List(), Qt::Key_Return);
    EXPECT_EQ(dial()->编辑框_被叫号码->text(), QStringLiteral("111"));
    ZV_WAIT(main->history() == nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(HistoryTest, DeleteTakesOneEntryAndClearAsksFirst) {
    Seed({"111", "222", "333", "444"});
    OpenFromMenu();
    HistoryWindow* w = main->history();
    List()->setFocus();
    // Of 444, 333, 222 and 111, row 1 is 333. Deleting it moves 222 into row 1, and the button
    // then deletes 222 as well.
    List()->selectRow(1);
    QTest::keyClick(List(), Qt::Key_Delete);
    ASSERT_EQ(List()->rowCount(), 3);
    EXPECT_EQ(Row(1)[1], QStringLiteral("222")) << "the next entry takes its place";
    QTest::mouseClick(w->按钮_删除记录, Qt::LeftButton);
    std::vector<Text> left;
    for (const CallRecord& r : History().List())
        left.push_back(r.callee);
    EXPECT_EQ(left, (std::vector<Text>{"444", "111"}));
    EXPECT_TRUE(platform.boxes.empty());

    // Clear asks first. A No answer leaves both the file and the list as they were.
    platform.answers = {kNo};
    QTest::mouseClick(w->按钮_清空记录, Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("确定要清空全部通话记录吗？"));
    EXPECT_EQ(platform.boxes[0].style, box::kYesNoButtons | box::kQuestionIcon);
    EXPECT_EQ(History().List().size(), 2u);
    EXPECT_EQ(List()->rowCount(), 2);
    platform.answers = {kYes};
    // The menu's clear, answered Yes, empties both the file and the list and disables the clear
    // button.
    w->menuEntry->findChild<QAction*>(U("清空(&C)"))->trigger();
    EXPECT_TRUE(History().List().empty());
    EXPECT_EQ(List()->rowCount(), 0);
    EXPECT_FALSE(w->按钮_清空记录->isEnabled());
    EXPECT_TRUE(Calls().empty());
}

} // namespace
