/*
 * Shows one customer's phone book as a filterable three-column table and runs its add, edit,
 * delete, import, export and dial commands. One AddContactWindow serves adding, editing and batch
 * import; it is made on first use and then reused. Both windows work on the same store, book_.
 * After each write, ReloadContactList rebuilds the table from book_ and refills contacts_, so
 * table row n and contacts_[n] name the same contact; searching only hides rows and keeps that
 * pairing. Messages go through platform_.MessageBox with GBK text, and each dialog step runs
 * inside a WindowGuard; a false Run ends the command at once.
 */
#include "gui/windows/phonebookwindow.h"

#include "gui/base/guard.h"
#include "store/settings.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>

namespace zv {

namespace {

// Digits read the same in UTF-8 and GBK, so the number can be joined into the UTF-8 text that
// ImportSummary converts only at the end.
Text Count(size_t n) {
    return FromNumber(static_cast<long long>(n));
}

// What an import would do, as the question before it (or the note that it has nothing to do).
Text ImportSummary(const ImportPlan& plan) {
    std::string t; // UTF-8 until the end
    const size_t writes = plan.added + plan.changed;
    // For example, added 3 and changed 2 give the opening "将导入 5 个联系人：新增 3 个，更新 2 个。"; each later
    // part starts on a new line, using the message box's CRLF breaks.
    if (writes > 0) {
        t = "将导入 " + Count(writes) + " 个联系人：新增 " + Count(plan.added) + " 个，更新 " +
            Count(plan.changed) + " 个。";
    } else {
        t = "文件中没有需要导入的联系人。";
    }
    if (plan.normalized > 0)
        t += "\r\n号码已整理 " + Count(plan.normalized) +
             " 个：去掉了空格、括号、“+86”等，可直接拨打。";
    if (plan.undialable > 0)
        t += "\r\n另有 " + Count(plan.undialable) + " 个号码无法拨打，将按原样导入。";
    if (plan.unchanged > 0)
        t += "\r\n另有 " + Count(plan.unchanged) + " 个与电话簿中的完全相同，不再导入。";
    if (plan.skipped() > 0) {
        // Order here is the order the reasons appear in the message; reasons with a zero count are
        // left out.
        const std::pair<size_t, const char*> reasons[] = {
            {plan.noNumber, "没有号码 "},           {plan.noName, "没有姓名 "},
            {plan.notGbk, "姓名含无法保存的字符 "}, {plan.unreadable, "无法识别的行 "},
            {plan.duplicates, "文件中重复 "},
        };
        t += "\r\n跳过 " + Count(plan.skipped()) + " 个：";
        bool first = true;
        for (const auto& [n, why] : reasons) {
            if (n == 0) continue;
            // Only the first shown reason goes without a leading "，". For noNumber 2 and
            // duplicates 1 this gives "没有号码 2 个，文件中重复 1 个", then the note that later duplicates
            // win.
            t += (first ? "" : "，") + std::string(why) + Count(n) + " 个";
            first = false;
        }
        t += plan.duplicates > 0 ? "（重复的以后出现的为准）。" : "。";
    }
    return Gbk(t);
}

Text ImportRefusal(ContactFileError error) {
    // None leaves the reason empty, so the text then begins with the comma clause alone.
    const char* why = "";
    switch (error) {
    case ContactFileError::Unreadable:
        why = "无法读取这个文件";
        break;
    case ContactFileError::TooLarge:
        why = "文件太大（超过 10 MB）";
        break;
    case ContactFileError::NoNameColumn:
        why = "CSV 文件的标题行中没有姓名列（如“姓名”“name”）";
        break;
    case ContactFileError::NoNumberColumn:
        why = "CSV 文件的标题行中没有电话号码列（如“电话”“手机”“phone”）";
        break;
    case ContactFileError::NoTel:
        why = "vCard 文件中没有电话号码（TEL）";
        break;
    case ContactFileError::None:
        break;
    }
    return Gbk(std::string(why) + "，没有导入任何联系人。");
}

} // namespace

// The window has no Qt parent and deletes itself when closed; dial receives the number column's
// text of the contact chosen.
PhoneBookWindow::PhoneBookWindow(Platform& platform, QWidget* mainWindow,
                                 const QString& customerName,
                                 std::function<void(const QString&)> dial)
    : QMainWindow(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::CustomizeWindowHint),
      platform_(platform), book_(Proc().phoneBookPath), dial_(std::move(dial)) {
    setObjectName(QStringLiteral("PhoneBookWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ProgramIcon());
    resize(278, 351);

    menuEdit = menuBar()->addMenu(U("编辑(&E)"));
    menuEdit->setObjectName(U("编辑(&E)"));
    // Binds a member function to a menu item, so each command is reachable from the menu bar and
    // from the list's context menu.
    auto item = [this](const char* caption, void (PhoneBookWindow::*action)()) {
        MenuItem(menuEdit, caption, this, [this, action] { (this->*action)(); });
    };
    item("添加联系人(&A)", &PhoneBookWindow::AddContact);
    item("编辑联系人(&E)", &PhoneBookWindow::EditContact);
    item("批量导入(&S)", &PhoneBookWindow::ImportContacts);
    item("删除联系人(&D)", &PhoneBookWindow::DeleteContact);
    menuEdit->addSeparator();
    MenuItem(menuEdit, "导出为CSV文件(&C)...", this, [this] { ExportContacts(ExportFormat::Csv); });
    MenuItem(menuEdit, "导出为vCard文件(&V)...", this,
             [this] { ExportContacts(ExportFormat::VCard); });

    超级列表框_联系人 = new QTableWidget(0, 3, this);
    超级列表框_联系人->setObjectName(U("超级列表框_联系人"));
    超级列表框_联系人->setAccessibleName(U("联系人列表"));
    超级列表框_联系人->setHorizontalHeaderLabels({U("姓名"), U("电话号码"), U("QQ")});
    超级列表框_联系人->setColumnWidth(0, 70);
    超级列表框_联系人->setColumnWidth(1, 90);
    超级列表框_联系人->setColumnWidth(2, 80);
    超级列表框_联系人->verticalHeader()->hide();
    超级列表框_联系人->verticalHeader()->setDefaultSectionSize(20);
    超级列表框_联系人->horizontalHeader()->setSectionsMovable(true);
    超级列表框_联系人->horizontalHeader()->setHighlightSections(false);
    超级列表框_联系人->setSelectionBehavior(QAbstractItemView::SelectRows);
    超级列表框_联系人->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are never edited in place; changes go through AddContactWindow, which writes book_ and
    // then reloads the table.
    超级列表框_联系人->setEditTriggers(QAbstractItemView::NoEditTriggers);
    超级列表框_联系人->setShowGrid(true);
    超级列表框_联系人->setWordWrap(false);
    // Eleven digits fit the 90-pixel number column at one point smaller.
    QFont small = 超级列表框_联系人->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    超级列表框_联系人->setFont(small);
    超级列表框_联系人->setStyleSheet(
        QStringLiteral("QTableWidget{color:rgb(0,136,255);background:white;}"));
    TipWhenElided(超级列表框_联系人);
    超级列表框_联系人->setContextMenuPolicy(Qt::CustomContextMenu);
    // A search box over the list: a long phone book is found in as one types.
    auto* page = new QWidget(this);
    编辑框_搜索 = new QLineEdit(page);
    编辑框_搜索->setObjectName(U("编辑框_搜索"));
    编辑框_搜索->setPlaceholderText(U("搜索姓名或号码"));
    编辑框_搜索->setAccessibleName(U("搜索联系人"));
    编辑框_搜索->setClearButtonEnabled(true);
    编辑框_搜索->installEventFilter(this);
    connect(编辑框_搜索, &QLineEdit::textChanged, this, [this](const QString& t) { Search(t); });
    // The table was created with the window as parent, and is moved onto the page so the layout
    // stacks it under the search box and gives it all the spare height.
    超级列表框_联系人->setParent(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(编辑框_搜索);
    layout->addWidget(超级列表框_联系人, 1);
    // Both filters route key presses to eventFilter: Enter or Down in the search box, and Enter on
    // the list.
    超级列表框_联系人->installEventFilter(this);
    setCentralWidget(page);
    connect(超级列表框_联系人, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                // The position comes in viewport coordinates, so it is mapped from the viewport,
                // not the table, to place the same edit menu at the cursor.
                menuEdit->popup(超级列表框_联系人->viewport()->mapToGlobal(at));
            });
    connect(超级列表框_联系人, &QTableWidget::cellDoubleClicked, this, [this] { DialSelected(); });

    BelongTo(this, mainWindow);
    PlaceNearParent(this, mainWindow);
    setWindowTitle(customerName + U("的联系人列表"));
    // Fills the table once the search box exists, because ReloadContactList reads its text.
    ReloadContactList();
}

PhoneBookWindow::~PhoneBookWindow() = default;

void PhoneBookWindow::ReloadContactList() {
    contacts_ = book_.List();
    const std::vector<Contact>& contacts = contacts_;
    // Repainting is held off while every row is rebuilt, so a long book is drawn once.
    超级列表框_联系人->setUpdatesEnabled(false);
    超级列表框_联系人->clearContents();
    超级列表框_联系人->setRowCount(static_cast<int>(contacts.size()));
    int row = 0;
    for (const Contact& c : contacts) {
        超级列表框_联系人->setItem(row, 0, new QTableWidgetItem(ToQ(c.name)));
        超级列表框_联系人->setItem(row, 1, new QTableWidgetItem(ToQ(c.number)));
        超级列表框_联系人->setItem(row, 2, new QTableWidgetItem(ToQ(c.qq)));
        ++row;
    }
    超级列表框_联系人->setUpdatesEnabled(true);
    // A reload after an add, edit or delete keeps the current filter instead of showing every row
    // again.
    if (!编辑框_搜索->text().isEmpty()) Search(编辑框_搜索->text());
}

void PhoneBookWindow::Search(const QString& text) {
    const QString sought = text.trimmed();
    // Digits are also found in a number written with blanks or "-".
    QString digits = sought;
    digits.removeIf([](QChar c) { return !c.isDigit(); });
    // The digit match is used only when the trimmed query is all digits: "1380" finds "138-0013"
    // (stripped to "1380013"), while "138 0" is matched as typed.
    const bool byDigits = !digits.isEmpty() && digits.size() == sought.size();
    auto* list = 超级列表框_联系人;
    list->setUpdatesEnabled(false);
    // Clearing the selection keeps SelectedRow from returning a row this filter hides.
    list->clearSelection();
    for (int row = 0; row < list->rowCount(); ++row) {
        bool shown =
            sought.isEmpty() || list->item(row, 0)->text().contains(sought, Qt::CaseInsensitive);
        if (!shown) {
            QString number = list->item(row, 1)->text();
            if (byDigits) number.removeIf([](QChar c) { return !c.isDigit(); });
            shown = number.contains(byDigits ? digits : sought, Qt::CaseInsensitive);
        }
        list->setRowHidden(row, !shown);
    }
    list->setUpdatesEnabled(true);
}

bool PhoneBookWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    auto* list = 超级列表框_联系人;
    // Returns true even when no row is visible, so the key is used up and the caret stays where it
    // was.
    if (watched == 编辑框_搜索 && (enter || k->key() == Qt::Key_Down)) {
        // On to the first contact found.
        for (int row = 0; row < list->rowCount(); ++row)
            if (!list->isRowHidden(row)) {
                list->selectRow(row);
                list->setFocus();
                break;
            }
        return true;
    }
    // Enter on a contact is the keyboard's double-click.
    if (watched == list && enter) {
        DialSelected();
        return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

Text PhoneBookWindow::StoredName(int row) const {
    // The row must be a table row; contacts_ holds one entry per row in the same order, so the
    // index is in range.
    return contacts_[static_cast<size_t>(row)].name;
}

int PhoneBookWindow::SelectedRow() const {
    int first = -1;
    // Selected rows need not come in order, so the lowest is kept: rows 5 and 2 selected give 2;
    // none selected gives -1.
    for (const QModelIndex& i : 超级列表框_联系人->selectionModel()->selectedRows())
        if (first < 0 || i.row() < first) first = i.row();
    return first;
}

void PhoneBookWindow::DialSelected() {
    const int row = SelectedRow();
    if (row < 0) return;
    // The number is passed as the table shows it; the window closes, and so is deleted, even when
    // no dial callback is set.
    if (dial_) dial_(超级列表框_联系人->item(row, 1)->text());
    close();
}

AddContactWindow* PhoneBookWindow::OpenAddWindow() {
    // Only one add window is made and then reused while add_ holds it, so add, edit and import
    // share its fields and state.
    if (!add_) add_ = new AddContactWindow(platform_, this);
    return add_;
}

void PhoneBookWindow::AddContact() {
    // Read before OpenAddWindow, which would otherwise make add_ set in every case.
    const bool existed = add_;
    AddContactWindow* w = OpenAddWindow();
    // A window that is already there (hidden after a cancelled import, or editing) is only
    // shown; a new one opens modal.
    if (!existed) w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->raise();
    w->activateWindow();
}

void PhoneBookWindow::EditContact() {
    const int row = SelectedRow();
    // With no selection, Edit gets an empty Contact: the fields are cleared and contactUnderEdit_
    // is left empty, so a save then stores a new contact.
    OpenAddWindow()->Edit(row < 0 ? Contact() : contacts_[static_cast<size_t>(row)]);
}

void PhoneBookWindow::ImportContacts() {
    AddContactWindow* w = OpenAddWindow();
    // Hiding the window first makes the phone book the owner of the file dialog, as
    // AddContactWindow::ImportContacts chooses by visibility.
    w->hide();
    w->ImportContacts();
}

void PhoneBookWindow::DeleteContact() {
    const int row = SelectedRow();
    if (row < 0) return;
    // The name is taken before the question box, and removal is by that stored name, not by the
    // text shown.
    const Text name = StoredName(row);
    WindowGuard guard(this);
    // Starts as kNo, so only an explicit Yes deletes anything.
    int answer = kNo;
    if (!guard.Run([&] {
            answer = platform_.MessageBox(Gbk("确定要删除选择联系人吗？"),
                                          box::kYesNoButtons | box::kInformationIcon);
        }))
        return;
    if (answer != kYes) return;
    if (!book_.Remove(name)) {
        (void)guard.Run([&] {
            platform_.MessageBox(Gbk("删除失败：无法写入电话簿文件，联系人还在。"),
                                 box::kOkButton | box::kStopIcon, Gbk("删除失败"));
        });
        return;
    }
    // The table is rebuilt only after a successful removal; on failure the row stays as the file
    // does.
    ReloadContactList();
}

void PhoneBookWindow::ExportContacts(ExportFormat format) {
    // Exports what book_ holds now, read afresh, not the table's copy in contacts_.
    const std::vector<Contact> contacts = book_.List();
    WindowGuard guard(this);
    if (contacts.empty()) {
        (void)guard.Run([&] {
            platform_.MessageBox(Gbk("电话簿中还没有联系人，没有可导出的内容。"),
                                 box::kOkButton | box::kInformationIcon);
        });
        return;
    }
    const bool csv = format == ExportFormat::Csv;
    Text path;
    if (!guard.Run([&] {
            path = platform_.SaveFileName(this, Gbk("导出联系人"),
                                          Gbk(csv ? "CSV 文件 (*.csv)" : "vCard 文件 (*.vcf)"),
                                          Gbk(csv ? "联系人.csv" : "联系人.vcf"));
        }))
        return;
    // An empty path means the save dialog was cancelled; nothing is written and nothing is said.
    if (path.empty()) return;
    if (!WriteContactFile(path, contacts, format)) {
        (void)guard.Run([&] {
            platform_.MessageBox(Gbk("无法写入文件：") + PathText(path),
                                 box::kOkButton | box::kStopIcon, Gbk("导出失败："));
        });
        return;
    }
    (void)guard.Run([&] {
        platform_.MessageBox(Gbk("已导出 ") + Count(contacts.size()) + Gbk(" 个联系人到：") +
                                 PathText(path),
                             box::kOkButton | box::kInformationIcon);
    });
}

AddContactWindow::AddContactWindow(Platform& platform, PhoneBookWindow* phoneBook)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform), book_(phoneBook->book()), phoneBook_(phoneBook) {
    setObjectName(QStringLiteral("AddContactWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(U("添加联系人"));
    setWindowIcon(ProgramIcon());
    setFixedSize(184, 130);
    分组框_联系人 = Make<QGroupBox>(this, "分组框1", {0, 0, 184, 130});
    标签_联系人 = Caption(分组框_联系人, "联系人：", {8, 18, 55, 16}, "标签1");
    编辑框_联系人 = Make<QLineEdit>(分组框_联系人, "编辑框_联系人", {63, 16, 107, 22});
    标签_号码 = Caption(分组框_联系人, "电话号码：", {4, 47, 60, 16}, "标签2");
    编辑框_号码 = Make<QLineEdit>(分组框_联系人, "编辑框_号码", {63, 45, 107, 22});
    标签_QQ = Caption(分组框_联系人, "QQ号码：", {8, 77, 55, 16}, "标签3");
    编辑框_QQ = Make<QLineEdit>(分组框_联系人, "编辑框_QQ", {63, 75, 107, 22});
    NameByLabel(标签_联系人, 编辑框_联系人);
    NameByLabel(标签_号码, 编辑框_号码);
    NameByLabel(标签_QQ, 编辑框_QQ);
    for (QLineEdit* e : {编辑框_联系人, 编辑框_号码})
        e->setStyleSheet(QStringLiteral("QLineEdit{color:rgb(255,0,255);}"));
    编辑框_QQ->setStyleSheet(QStringLiteral("QLineEdit{color:black;}"));
    按钮_导入联系人 = Button(分组框_联系人, "按钮_导入联系人", "导入", {47, 102, 46, 22});
    按钮_被添加 = Button(分组框_联系人, "按钮_被添加", "确定添加(&A)", {97, 102, 74, 22});
    connect(按钮_被添加, &QPushButton::clicked, this, [this] { SaveContact(); });
    connect(按钮_导入联系人, &QPushButton::clicked, this, [this] { ImportContacts(); });
    // Enter in the number or QQ field saves; the name field is not filtered, so Enter there does
    // not save.
    编辑框_号码->installEventFilter(this);
    编辑框_QQ->installEventFilter(this);
    // It belongs to the phone book, but outlives it: a save after the phone book closed is kept.
    BelongTo(this, phoneBook);
    PlaceNearParent(this, phoneBook);
}

void AddContactWindow::Edit(const Contact& c) {
    setWindowTitle(U("编辑联系人"));
    // Edit mode hides the import button and renames the save button; these are set on the shared
    // window and are not undone here.
    按钮_导入联系人->hide();
    按钮_被添加->setText(U("确定修改(&E)"));
    编辑框_联系人->setText(ToQ(c.name));
    编辑框_号码->setText(ToQ(c.number));
    编辑框_QQ->setText(ToQ(c.qq));
    show();
    raise();
    activateWindow();
    // The old name is what Store receives as the contact under edit, and what SaveContact compares
    // the typed name with.
    contactUnderEdit_ = c.name;
}

void AddContactWindow::Refresh() {
    // A phone book closed meanwhile has no list to refresh; the file is written all the same.
    if (phoneBook_) phoneBook_->ReloadContactList();
}

void AddContactWindow::SaveContact() {
    // The name and the number are required, and the name must have a character besides blanks; QQ
    // may be empty.
    if (编辑框_联系人->text().isEmpty()) {
        platform_.MessageBox(Gbk("联系人不能为空^^"), box::kOkButton | box::kStopIcon,
                             Gbk("添加失败："));
        return;
    }
    // The file cannot hold a name of blanks only: it would be lost without a word.
    if (编辑框_联系人->text().trimmed().isEmpty()) {
        platform_.MessageBox(Gbk("联系人不能只有空格^^"), box::kOkButton | box::kStopIcon,
                             Gbk("添加失败："));
        return;
    }
    if (编辑框_号码->text().isEmpty()) {
        platform_.MessageBox(Gbk("号码不能为空^^"), box::kOkButton | box::kStopIcon,
                             Gbk("添加失败："));
        return;
    }
    // An edited contact whose name still reads as it did keeps the name's bytes as stored, also
    // when they are not GBK the list could show.
    const Text name = !contactUnderEdit_.empty() && 编辑框_联系人->text() == ToQ(contactUnderEdit_)
                          ? contactUnderEdit_
                          : FromQ(编辑框_联系人->text());
    // contactUnderEdit_ is passed as the contact being replaced; it is empty when adding.
    if (!book_.Store(name, FromQ(编辑框_号码->text()), FromQ(编辑框_QQ->text()),
                     contactUnderEdit_)) {
        // Nothing is lost: the window stays with what was typed, the file as it was.
        platform_.MessageBox(Gbk("保存失败：无法写入电话簿文件，联系人没有保存。"),
                             box::kOkButton | box::kStopIcon, Gbk("保存失败"));
        return;
    }
    // Cleared only after a successful write, so a failed save can be retried as the same edit.
    contactUnderEdit_.clear();
    Refresh();
    // Closing deletes the window; the next command makes a fresh one through OpenAddWindow.
    close();
}

void AddContactWindow::ImportContacts() {
    // The steps run in order: format note, file dialog, read, plan, summary or question, write,
    // refresh and close. Any false Run stops at that step.
    WindowGuard guard(this);
    Text chosen;
    if (!guard.Run([&] {
            platform_.MessageBox(
                Gbk("支持文本文件，格式如下：\r\n姓名=号码\r\n姓名=号码\r\n姓名=号码"),
                box::kOkButton | box::kInformationIcon);
        }))
        return;
    // Hidden for "批量导入(&S)": the dialog then belongs to the phone book.
    QWidget* owner = isVisible() || !phoneBook_ ? static_cast<QWidget*>(this) : phoneBook_.data();
    if (!guard.Run([&] {
            chosen = platform_.OpenFileName(owner, Gbk("导入联系人"),
                                            Gbk("联系人文件 (*.txt *.csv *.vcf);;所有文件 (*)"));
        }))
        return;
    if (chosen.empty()) return;
    // The chosen path is kept in fileName before the file is read.
    fileName = chosen;
    ContactFile file = ReadContactFile(fileName);
    if (file.error != ContactFileError::None) {
        if (!guard.Run([&] {
                platform_.MessageBox(ImportRefusal(file.error), box::kOkButton | box::kStopIcon,
                                     Gbk("导入失败："));
            }))
            return;
        // A refused file closes the window, unlike a cancelled file dialog, which leaves it open.
        close();
        return;
    }
    // The plan is made against the contacts book_ holds now, which is what the summary's added,
    // changed and unchanged counts describe.
    ImportPlan plan = PlanImport(std::move(file), book_.List());
    if (plan.writes.empty()) {
        if (!guard.Run([&] {
                platform_.MessageBox(ImportSummary(plan), box::kOkButton | box::kInformationIcon,
                                     Gbk("批量导入"));
            }))
            return;
        // A file with nothing to write only reports the counts and closes; no question is asked.
        close();
        return;
    }
    int answer = kNo;
    if (!guard.Run([&] {
            // The summary is built here, before plan is moved into Import below, since the move
            // may empty it.
            answer = platform_.MessageBox(ImportSummary(plan) + Gbk("\r\n确定导入吗？"),
                                          box::kYesNoButtons | box::kQuestionIcon, Gbk("批量导入"));
        }))
        return;
    // Declined: as after a cancelled file dialog, nothing written and the window left as it was.
    if (answer != kYes) return;
    if (!book_.Import(std::move(plan))) {
        if (!guard.Run([&] {
                platform_.MessageBox(Gbk("无法写入电话簿文件，没有导入任何联系人。"),
                                     box::kOkButton | box::kStopIcon, Gbk("导入失败："));
            }))
            return;
    }
    // Reached after a successful import and also after the failure message, so both end with the
    // list reloaded and the window closed.
    Refresh();
    close();
}

bool AddContactWindow::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses on the number and QQ fields are handled here; every other event goes to the
    // base class.
    if ((watched == 编辑框_号码 || watched == 编辑框_QQ) && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            SaveContact();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void AddContactWindow::closeEvent(QCloseEvent* e) {
    // Any close ends an edit, so a stored old name does not carry into the window's next use.
    contactUnderEdit_.clear();
    QWidget::closeEvent(e);
}

void AddContactWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The group box follows the window's width and keeps its own height.
    分组框_联系人->resize(width(), 分组框_联系人->height());
}

} // namespace zv
