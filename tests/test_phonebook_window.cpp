// The phone book and add-contact windows: listing, adding, editing, deleting, importing,
// exporting, searching and dialling a contact.
#include "store/phonebook.h"
#include "tests/support/files.h"
#include "tests/support/signed_in.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

using namespace zv;
using zvtest::SignedInTest;

namespace {

// Adds helpers for the phone book window on top of a signed-in main window and its stubbed
// platform and portal.
class PhoneBookTest : public SignedInTest {
  protected:
    DialTab* dial() { return main->dialTab; }
    std::vector<zvdev::LoggedRequest> Calls() {
        // Only the requests that place a call, so a test can count the dials a double-click leads
        // to.
        return Requests("/views/contact.mvc?method=conference");
    }
    // Opens the window through its button on the dial tab; book is a QPointer, so it turns null
    // once the window is destroyed, which is what the ZV_WAIT(!book) checks wait for.
    PhoneBookWindow* Open() {
        QTest::mouseClick(dial()->按钮_电话簿, Qt::LeftButton);
        book = main->phoneBook();
        return book;
    }
    // Rows are added to the selection in the given order after clearing it, so a test can make the
    // first row selected differ from the topmost one.
    void Select(std::initializer_list<int> rows) {
        auto* list = book->超级列表框_联系人;
        list->clearSelection();
        for (int r : rows)
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString Cell(int row, int col) { return book->超级列表框_联系人->item(row, col)->text(); }
    int RowCount() { return book->超级列表框_联系人->rowCount(); }
    QPointer<PhoneBookWindow> book;
    // A separate PhoneBook on the same file, for seeding or reading contacts outside the window;
    // it is built anew on each call.
    PhoneBook Book() const { return PhoneBook(Proc().phoneBookPath); }
};

// The title carries the signed-in customer's name, the list has three columns, and a second Open
// brings back the same window instead of making another, counted by object name among the
// top-level windows.
TEST_F(PhoneBookTest, OpensOnceWithTheCustomersNameAndAnEmptyList) {
    Open();
    ASSERT_TRUE(book);
    EXPECT_EQ(book->windowTitle(), U("张伟的联系人列表"));
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(book->超级列表框_联系人->horizontalHeader()->count(), 3);
    EXPECT_FALSE(book->isModal());
    Open();
    int books = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        books += w->objectName() == QStringLiteral("PhoneBookWindow");
    EXPECT_EQ(books, 1);
}

// The stored number begins with a full-width blank and a space; the list shows it trimmed.
TEST_F(PhoneBookTest, DoubleClickHandsTheFirstSelectedTrimmedNumberOver) {
    Book().Store("a", "\xA1\xA1 111 ", "");
    Book().Store("b", "222", "");
    Open();
    EXPECT_EQ(Cell(0, 1), QStringLiteral("111"));
    dial()->编辑框_被叫号码->setText(QStringLiteral("999"));
    Select({1, 0});
    auto* list = book->超级列表框_联系人;
    ZV_WAIT(list->viewport()->isVisible());
    const QRect r = list->visualItemRect(list->item(1, 1));
    // Ctrl keeps the selection of both rows; the row clicked is not the first selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
    // The 999 typed before is replaced by row 0's trimmed number, not by the number of row 1,
    // which was double-clicked, and the phone book then closes.
    EXPECT_EQ(dial()->编辑框_被叫号码->text(), QStringLiteral("111"));
    ZV_WAIT(!book);
}

// With no selection, DeleteContact asks nothing. With rows 2 and 1 selected, the topmost one, row
// 1 ("b"), is removed once the answer is yes, leaving "a" and "c"; the answer no leaves all three
// rows.
TEST_F(PhoneBookTest, DeleteAsksAndRemovesOnlyTheFirstSelected) {
    Book().Store("a", "1", "");
    Book().Store("b", "2", "");
    Book().Store("c", "3", "");
    Open();
    book->DeleteContact(); // nothing selected: no question
    EXPECT_TRUE(platform.boxes.empty());
    Select({2, 1});
    platform.answers = {kNo};
    book->DeleteContact();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("确定要删除选择联系人吗？"));
    EXPECT_EQ(platform.boxes[0].style, 68);
    EXPECT_EQ(RowCount(), 3);
    Select({2, 1});
    platform.answers = {kYes};
    book->DeleteContact();
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("c"));
}

// The add window is modal. Empty fields, then a name of ASCII and full-width blanks, then a name
// with an empty number give three refusals, in that order. Return in the name box saves nothing,
// while Return in the number or QQ box saves. After a good save the row appears and the window
// closes.
TEST_F(PhoneBookTest, AddingIsModalAndChecksNameBeforeNumber) {
    Open();
    book->AddContact();
    AddContactWindow* add = book->addWindow();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), add);
    EXPECT_EQ(add->windowTitle(), U("添加联系人"));
    QTest::mouseClick(add->按钮_被添加, Qt::LeftButton);
    // A name of blanks only could not be stored: it is refused with a message of its own.
    add->编辑框_联系人->setText(U(" \t　"));
    QTest::keyClick(add->编辑框_联系人, Qt::Key_Return); // Enter in the name box does nothing
    QTest::keyClick(add->编辑框_号码, Qt::Key_Return);
    add->编辑框_联系人->setText(QStringLiteral(" x"));
    QTest::keyClick(add->编辑框_号码, Qt::Key_Return);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("联系人不能为空^^"));
    EXPECT_EQ(platform.boxes[0].style, 16);
    EXPECT_EQ(platform.boxes[0].title, Gbk("添加失败："));
    EXPECT_EQ(platform.boxes[1].text, Gbk("联系人不能只有空格^^"));
    EXPECT_EQ(platform.boxes[1].style, 16);
    EXPECT_EQ(platform.boxes[1].title, Gbk("添加失败："));
    EXPECT_EQ(platform.boxes[2].text, Gbk("号码不能为空^^"));
    add->编辑框_联系人->setText(U("李四"));
    add->编辑框_号码->setText(QStringLiteral("13800000000"));
    add->编辑框_QQ->setText(QStringLiteral("10001"));
    QTest::keyClick(add->编辑框_QQ, Qt::Key_Return);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 0), U("李四"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("10001"));
    ZV_WAIT(book->addWindow() == nullptr);
}

// Editing opens the same window without modality and with its import button hidden; a second
// EditContact reuses the open window and refills it with the newly selected contact. A rename
// keeps the QQ that was refilled.
TEST_F(PhoneBookTest, EditingIsNotModalRefillsAndACloseWritesNothing) {
    Book().Store("a", "1", "q1");
    Book().Store("b", "2", "q2");
    Open();
    Select({0});
    book->EditContact();
    AddContactWindow* edit = book->addWindow();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(edit->windowTitle(), U("编辑联系人"));
    EXPECT_EQ(edit->按钮_被添加->text(), U("确定修改(&E)"));
    EXPECT_TRUE(edit->按钮_导入联系人->isHidden());
    EXPECT_EQ(edit->contactUnderEdit(), "a");
    Select({1});
    book->EditContact();
    EXPECT_EQ(book->addWindow(), edit);
    EXPECT_EQ(edit->编辑框_号码->text(), QStringLiteral("2"));
    EXPECT_EQ(edit->contactUnderEdit(), "b");
    edit->编辑框_联系人->setText(QStringLiteral("bee"));
    edit->SaveContact();
    EXPECT_EQ(Cell(1, 0), QStringLiteral("bee"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("q2"));
    // Closed with its close box: nothing written, the next save adds.
    Select({0});
    book->EditContact();
    ZV_WAIT(book->addWindow() != nullptr);
    // Closing the window drops its edit state, so the next AddContact saves a third contact
    // instead of editing "a".
    book->addWindow()->close();
    EXPECT_EQ(RowCount(), 2);
    book->AddContact();
    book->addWindow()->编辑框_联系人->setText(QStringLiteral("new"));
    book->addWindow()->编辑框_号码->setText(QStringLiteral("3"));
    book->addWindow()->SaveContact();
    EXPECT_EQ(RowCount(), 3);
}

// The name is shown with "?" for the byte GBK cannot hold, yet the edit writes its section under
// the original bytes, adding an empty QQ key, and the delete removes that section exactly, leaving
// "keep" untouched.
TEST_F(PhoneBookTest, AContactWhoseNameIsNotGbkCanBeEditedAndDeleted) {
    // A name written by another program, in bytes that are no GBK text ("a", 0xFF, "b").
    std::ofstream(Proc().phoneBookPath, std::ios::binary)
        << "[a\xFF"
           "b]\r\nphonenumber=1\r\n[keep]\r\nphonenumber=2\r\n";
    Open();
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("a?b"));
    Select({0});
    book->EditContact();
    AddContactWindow* edit = book->addWindow();
    edit->编辑框_号码->setText(QStringLiteral("9"));
    edit->SaveContact();
    EXPECT_EQ(zvtest::ReadFile(Proc().phoneBookPath),
              "[a\xFF"
              "b]\r\nphonenumber=9\r\nQQ=\r\n[keep]\r\nphonenumber=2\r\n");
    Select({0});
    platform.answers = {kYes};
    book->DeleteContact();
    EXPECT_EQ(zvtest::ReadFile(Proc().phoneBookPath), "[keep]\r\nphonenumber=2\r\n");
}

// A ToolTip help event sent at the cell's centre must show the full name that is too wide for its
// column.
TEST_F(PhoneBookTest, ANameTooWideForItsColumnShowsWholeInTheTooltip) {
    const QString name = U("欧阳诸葛司马上官长孙宇文");
    Book().Store(FromQ(name), "13800000001", "");
    Open();
    auto* list = book->超级列表框_联系人;
    const QPoint at = list->visualItemRect(list->item(0, 0)).center();
    // A placeholder tooltip is shown first, so the check below sees the text the list puts up and
    // not merely that some tooltip is visible.
    QToolTip::showText(list->viewport()->mapToGlobal(at), QStringLiteral("-"));
    QHelpEvent e(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &e);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), name);
}

TEST_F(PhoneBookTest, ImportRunsHiddenAndACancelLeavesTheWindowLoaded) {
    Book().Store("old", "1", "qq");
    const std::string file = dir + "/contacts.txt";
    std::ofstream(file, std::ios::binary) << Gbk("王五=13700000000\r\nold=2\r\nbad line\r\n");
    Open();
    // An empty path is how the stubbed file dialog reports a cancel.
    platform.files = {""}; // cancelled
    book->ImportContacts();
    // Only the format hint is shown before the file dialog; after the cancel the add window exists
    // but stays hidden.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              Gbk("支持文本文件，格式如下：\r\n姓名=号码\r\n姓名=号码\r\n姓名=号码"));
    EXPECT_EQ(platform.boxes[0].style, 64);
    AddContactWindow* hidden = book->addWindow();
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isHidden());
    hidden->编辑框_联系人->setText(QStringLiteral("typed"));
    // AddContact shows the hidden window again without modality, keeping the text typed into it.
    book->AddContact(); // shown again, not modal, with its contents
    EXPECT_EQ(book->addWindow(), hidden);
    EXPECT_TRUE(hidden->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(hidden->编辑框_联系人->text(), QStringLiteral("typed"));

    platform.files = {file};
    platform.answers = {kYes}; // the preview
    // The import button runs the same import; "old" gets the number 2 and keeps its QQ, 王五 is
    // added, and "bad line" is skipped.
    QTest::mouseClick(hidden->按钮_导入联系人, Qt::LeftButton);
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("2"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("qq"));
    EXPECT_EQ(Cell(1, 0), U("王五"));
    ZV_WAIT(book->addWindow() == nullptr);
}

// Each replacement of the phone book file: a file renamed onto its name.
class Replacements {
  public:
    explicit Replacements(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK)) {
        inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~Replacements() { close(fd_); }
    // The descriptor does not block, so the loop reads every event already queued and stops once
    // read returns no more.
    int Count(const std::string& name) {
        int n = 0;
        alignas(inotify_event) char buf[4096];
        for (ssize_t got; (got = read(fd_, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + got;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) {
                const auto* e = reinterpret_cast<inotify_event*>(p);
                // Events about the directory itself carry no name (len is 0) and are skipped; the
                // name is compared as a NUL-terminated string.
                n += e->len && name == e->name;
            }
        return n;
    }

  private:
    int fd_;
};

// The CSV holds "tom" with a new number, "same" unchanged, 张三 twice, 李四, and 赵六 without a number;
// the later 张三 wins.
TEST_F(PhoneBookTest, TheImportAsksFirstAndWritesOnlyAfterYesInOneReplacement) {
    Book().Store("Tom", "1", "10001");
    Book().Store("same", "5", "");
    const std::string file = dir + "/contacts.csv";
    std::ofstream(file, std::ios::binary)
        << "\xEF\xBB\xBF姓名,手机,QQ\r\ntom,9,\r\nsame,5,\r\n张三,13900000001,\r\n"
           "李四,13900000002,20002\r\n张三,13900000003,\r\n赵六,,\r\n";
    const std::string before = zvtest::ReadFile(Proc().phoneBookPath);
    Open();
    platform.files = {file};
    platform.answers = {kNo};
    book->ImportContacts();
    ASSERT_EQ(platform.boxes.size(), 2u);
    // Three to import: two new (张三 and 李四) and one updated (tom); one identical contact is not
    // imported; two are skipped, one without a number and one duplicate.
    EXPECT_EQ(platform.boxes[1].text,
              Gbk("将导入 3 个联系人：新增 2 个，更新 1 个。\r\n"
                  "另有 1 个与电话簿中的完全相同，不再导入。\r\n"
                  "跳过 2 个：没有号码 1 个，文件中重复 1 个（重复的以后出现的为准）。\r\n"
                  "确定导入吗？"));
    EXPECT_EQ(platform.boxes[1].style, 36);
    EXPECT_EQ(platform.boxes[1].title, Gbk("批量导入"));
    // Answering no to the preview leaves the file's bytes as they were and keeps the add window
    // open.
    EXPECT_EQ(zvtest::ReadFile(Proc().phoneBookPath), before) << "No wrote something";
    EXPECT_EQ(RowCount(), 2);
    ASSERT_NE(book->addWindow(), nullptr) << "No is a cancel: the window stays";

    Replacements replaced(dir);
    platform.files = {file};
    platform.answers = {kYes};
    book->ImportContacts();
    // Answering yes writes the whole import as a single replacement of the book file.
    EXPECT_EQ(replaced.Count("phonebook.dat"), 1);
    ASSERT_EQ(RowCount(), 4);
    // Tom keeps its spelling, place and QQ and takes the file's number; the duplicate 张三 is stored
    // with its later number.
    EXPECT_EQ(Cell(0, 0) + "|" + Cell(0, 1) + "|" + Cell(0, 2), QStringLiteral("Tom|9|10001"));
    EXPECT_EQ(Cell(2, 0) + "|" + Cell(2, 1) + "|" + Cell(2, 2), U("张三|13900000003|"));
    EXPECT_EQ(Cell(3, 0) + "|" + Cell(3, 1) + "|" + Cell(3, 2), U("李四|13900000002|20002"));
    ZV_WAIT(book->addWindow() == nullptr);
}

// A phone's export holds numbers as people write them: the preview says it tidied them, and a
// contact double-clicked dials as the portal takes the number.
TEST_F(PhoneBookTest, AnImportedPhoneNumberDialsAsThePortalTakesIt) {
    const std::string file = dir + "/phone.vcf";
    std::ofstream(file, std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王喆\r\nTEL;TYPE=CELL:+86 138 0000 0016\r\n"
           "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:总机\r\nTEL:分机 12\r\nEND:VCARD\r\n";
    Open();
    platform.files = {file};
    platform.answers = {kYes};
    book->ImportContacts();
    ASSERT_EQ(platform.boxes.size(), 2u);
    // The preview counts the "+86 138 0000 0016" number as tidied and "分机 12" as undialable, and
    // both are still imported.
    EXPECT_EQ(platform.boxes[1].text,
              Gbk("将导入 2 个联系人：新增 2 个，更新 0 个。\r\n"
                  "号码已整理 1 个：去掉了空格、括号、“+86”等，可直接拨打。\r\n"
                  "另有 1 个号码无法拨打，将按原样导入。\r\n"
                  "确定导入吗？"));
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("13800000016"));
    Select({0});
    emit book->超级列表框_联系人->cellDoubleClicked(0, 0);
    EXPECT_EQ(dial()->编辑框_被叫号码->text(), QStringLiteral("13800000016"));
    platform.boxes.clear();
    // The boxes are cleared so that any box left after the dial comes from dialling; exactly one
    // call request must reach the portal, with the tidied number as callee.
    QTest::mouseClick(dial()->按钮_拨打, Qt::LeftButton);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(portal.account().calls.back().callee, "13800000016");
}

// A long phone book is found in by name or number as one types; Enter goes on to the first
// contact found and Enter there puts its number into the callee box.
TEST_F(PhoneBookTest, TheSearchBoxFindsAContactInALongPhoneBook) {
    // The 10,000 contacts plus 王喆 are written in one WriteProfileValues call rather than one Store
    // per contact.
    std::vector<ProfileWrite> writes;
    for (int i = 0; i < 10000; ++i)
        writes.emplace_back(Gbk("联系人") + std::to_string(i), "phonenumber",
                            "139 " + std::to_string(10000000 + i));
    writes.emplace_back(Gbk("王喆"), "phonenumber", "0571-88776655");
    ASSERT_TRUE(WriteProfileValues(Proc().phoneBookPath, writes));
    Open();
    ASSERT_EQ(RowCount(), 10001);
    auto shown = [this] {
        std::vector<QString> names;
        for (int row = 0; row < RowCount(); ++row)
            if (!book->超级列表框_联系人->isRowHidden(row)) names.push_back(Cell(row, 0));
        return names;
    };
    book->编辑框_搜索->setText(U("王"));
    EXPECT_EQ(shown(), std::vector<QString>{U("王喆")});
    // A search of digits matches a number's digits with its "-" and blanks ignored, so "10009999"
    // finds "139 10009999".
    book->编辑框_搜索->setText(QStringLiteral("057188776655")); // digits without the "-"
    EXPECT_EQ(shown(), std::vector<QString>{U("王喆")});
    book->编辑框_搜索->setText(QStringLiteral("10009999"));
    EXPECT_EQ(shown(), std::vector<QString>{U("联系人9999")});
    QTest::keyClick(book->编辑框_搜索, Qt::Key_Return);
    // Return in the search box selects the first contact shown, and Return in the list then puts
    // that number, without its blank, into the callee box and closes the window.
    EXPECT_EQ(book->SelectedRow(), 9999);
    QTest::keyClick(book->超级列表框_联系人, Qt::Key_Return);
    EXPECT_EQ(dial()->编辑框_被叫号码->text(), QStringLiteral("13910009999"));
    ZV_WAIT(!book);
}

// For each file that cannot be imported, the format hint comes first and the reason second, the
// book file keeps its bytes, and the add window closes.
TEST_F(PhoneBookTest, AFileThatCannotBeImportedSaysWhyAndChangesNothing) {
    Book().Store("keep", "1", "");
    const std::string before = zvtest::ReadFile(Proc().phoneBookPath);
    struct Row {
        const char* file;
        std::string bytes;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"no-number.csv", "\xEF\xBB\xBF姓名,地址\r\n张三,北京\r\n",
         "CSV 文件的标题行中没有电话号码列（如“电话”“手机”“phone”），没有导入任何联系人。"},
        {"no-tel.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nEMAIL:a@b.c\r\nEND:VCARD\r\n",
         "vCard 文件中没有电话号码（TEL），没有导入任何联系人。"},
        {"big.txt", "", "文件太大（超过 10 MB），没有导入任何联系人。"},
        {"nothing.txt", "no contact here\r\n",
         "文件中没有需要导入的联系人。\r\n跳过 1 个：没有号码 1 个。"},
    };
    Open();
    for (const Row& r : rows) {
        const std::string path = dir + "/" + r.file;
        std::ofstream out(path, std::ios::binary);
        // About 20 MiB of good lines: each line is 15 bytes, so (20 << 20) / 15 lines are written,
        // well past the 10 MB limit the message names.
        if (r.bytes.empty()) { // 20 MiB of good lines
            const std::string line = "a=13900000000\r\n";
            for (size_t n = 0; n < (20u << 20) / line.size(); ++n)
                out << line;
        }
        out << r.bytes;
        out.close();
        platform.boxes.clear();
        platform.files = {path};
        book->ImportContacts();
        ASSERT_EQ(platform.boxes.size(), 2u) << r.file;
        EXPECT_EQ(platform.boxes[1].text, Gbk(r.message)) << r.file;
        EXPECT_EQ(zvtest::ReadFile(Proc().phoneBookPath), before) << r.file;
        ZV_WAIT(book->addWindow() == nullptr);
    }
    // The last iteration's first box is the format hint.
    EXPECT_EQ(platform.boxes[0].style, 64);
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(PhoneBookTest, ExportWritesTheChosenFileThatImportsBack) {
    Book().Store(Gbk("张三"), "13900000001", "10001");
    Book().Store("Smith, John", "2", "");
    Open();
    // The four commands keep their places; the export follows a separator.
    const QList<QAction*> items = book->menuEdit->actions();
    // Seven menu entries: the import stays third, then a separator, then the two exports.
    ASSERT_EQ(items.size(), 7);
    EXPECT_EQ(items[2]->text(), U("批量导入(&S)"));
    EXPECT_TRUE(items[4]->isSeparator());
    EXPECT_EQ(items[5]->text(), U("导出为CSV文件(&C)..."));
    EXPECT_EQ(items[6]->text(), U("导出为vCard文件(&V)..."));

    platform.files = {""}; // cancelled: nothing written, nothing said
    items[5]->trigger();
    EXPECT_TRUE(platform.boxes.empty());
    const std::string csv = dir + "/out.csv", vcf = dir + "/out.vcf";
    // The stubbed dialog hands out these paths in order, the CSV first and then the vCard.
    platform.files = {csv, vcf};
    items[5]->trigger();
    items[6]->trigger();
    // The cancelled dialog counts too, so the CSV export's dialog comes second; it asks to save
    // with a default file name and a CSV filter.
    ASSERT_EQ(platform.dialogs.size(), 3u);
    EXPECT_EQ(platform.dialogs[1], Gbk("save|导出联系人|联系人.csv|CSV 文件 (*.csv)"));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("已导出 2 个联系人到：") + csv);
    // The exported CSV is UTF-8 with a byte-order mark; the name holding a comma is quoted.
    EXPECT_EQ(zvtest::ReadFile(csv),
              "\xEF\xBB\xBF姓名,电话号码,QQ\r\n张三,13900000001,10001\r\n\"Smith, John\",2,\r\n");
    EXPECT_NE(zvtest::ReadFile(vcf).find("FN:Smith\\, John\r\nN:Smith\\, John;;;;\r\nTEL:2\r\n"),
              std::string::npos);

    // Into another phone book, the vCard gives the same list.
    Book().Remove(Gbk("张三"));
    Book().Remove("Smith, John");
    book->ReloadContactList();
    platform.files = {vcf};
    platform.answers = {kYes};
    book->ImportContacts();
    ASSERT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(0, 0) + "|" + Cell(0, 1) + "|" + Cell(0, 2), U("张三|13900000001|10001"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("Smith, John"));

    // A folder that does not exist makes the export fail, and it is reported under its own title.
    platform.files = {dir + "/missing/out.csv"};
    items[5]->trigger();
    EXPECT_EQ(platform.boxes.back().title, Gbk("导出失败："));
}

// The add window outlives the phone book window that opened it, and its save still writes the
// contact to the file.
TEST_F(PhoneBookTest, ASaveAfterThePhoneBookClosedStillWritesTheFile) {
    Open();
    book->AddContact();
    QPointer<AddContactWindow> add = book->addWindow();
    book->close();
    ZV_WAIT(!book);
    add->编辑框_联系人->setText(QStringLiteral("late"));
    add->编辑框_号码->setText(QStringLiteral("5"));
    add->SaveContact();
    ASSERT_EQ(Book().List().size(), 1u);
    EXPECT_EQ(Book().List()[0].name, "late");
}

} // namespace
