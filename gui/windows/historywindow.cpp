/*
 * Shows the call history in a six-column table, with each call's cost worked out from the balance
 * readings taken before and after it. The window owns a CallHistory on the history file. records_
 * is kept in the same order as the table rows, so a selected row indexes records_ directly, and
 * Reload must run after every change to keep them aligned. Choosing an entry hands its callee
 * number to choose_ and closes the window. Deleting and clearing go through the history file and
 * then reload.
 */
#include "gui/windows/historywindow.h"

#include "gui/base/guard.h"
#include "portal/balance.h"
#include "portal/spending.h"
#include "store/readings.h"
#include "store/settings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace zv {

// Every outcome except Accepted and Refused shows as 未知.
const char* OutcomeCaption(CallOutcome outcome) {
    switch (outcome) {
    case CallOutcome::Accepted:
        return "成功";
    case CallOutcome::Refused:
        return "失败";
    default:
        return "未知";
    }
}

HistoryWindow::HistoryWindow(Platform& platform, QWidget* mainWindow,
                             std::function<void(const QString&)> choose)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint),
      platform_(platform), history_(Proc().callHistoryPath), choose_(std::move(choose)) {
    setObjectName(QStringLiteral("HistoryWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(U("通话记录"));
    setWindowIcon(ProgramIcon());

    // Starts with zero rows; Reload sets the row count from records_.
    超级列表框_通话记录 = new QTableWidget(0, 6, this);
    超级列表框_通话记录->setObjectName(U("超级列表框_通话记录"));
    超级列表框_通话记录->setAccessibleName(U("通话记录列表"));
    超级列表框_通话记录->setHorizontalHeaderLabels(
        {U("时间"), U("被叫号码"), U("姓名"), U("主叫号码"), U("结果"), U("费用")});
    // The time and the numbers of eleven or twelve digits fit whole; a longer name is cut.
    const QFontMetrics fm = 超级列表框_通话记录->fontMetrics();
    // Widths come from the table's own font: sample texts for the time, a number, the result
    // caption and an amount, each plus 16 pixels of padding, with the name column fixed at 72.
    const int pad = 16;
    const int number = fm.horizontalAdvance(QStringLiteral("057188776655")) + pad;
    const int widths[] = {fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + pad,
                          number,
                          72,
                          number,
                          fm.horizontalAdvance(U("结果")) + pad,
                          fm.horizontalAdvance(QStringLiteral("000.00")) + pad};
    // total adds up the six widths, and the resize below uses it so that every column fits.
    int total = 0;
    for (int i = 0; i < 6; ++i) {
        超级列表框_通话记录->setColumnWidth(i, widths[i]);
        total += widths[i];
    }
    超级列表框_通话记录->horizontalHeader()->setStretchLastSection(true);
    超级列表框_通话记录->horizontalHeader()->setHighlightSections(false);
    超级列表框_通话记录->verticalHeader()->hide();
    超级列表框_通话记录->verticalHeader()->setDefaultSectionSize(20);
    超级列表框_通话记录->setSelectionBehavior(QAbstractItemView::SelectRows);
    超级列表框_通话记录->setSelectionMode(QAbstractItemView::SingleSelection);
    超级列表框_通话记录->setEditTriggers(QAbstractItemView::NoEditTriggers);
    超级列表框_通话记录->setWordWrap(false);
    TipWhenElided(超级列表框_通话记录);
    // While the table has the focus, the filter turns Enter into choosing and Del into deleting.
    超级列表框_通话记录->installEventFilter(this);
    connect(超级列表框_通话记录, &QTableWidget::cellDoubleClicked, this,
            [this] { ChooseSelected(); });

    按钮_删除记录 = new QPushButton(U("删除(&D)"), this);
    按钮_删除记录->setObjectName(U("按钮_删除记录"));
    按钮_清空记录 = new QPushButton(U("清空(&C)"), this);
    按钮_清空记录->setObjectName(U("按钮_清空记录"));
    connect(按钮_删除记录, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(按钮_清空记录, &QPushButton::clicked, this, [this] { ClearAll(); });

    menuEntry = new QMenu(this);
    menuEntry->setObjectName(QStringLiteral("menuEntry"));
    // item binds a member-function pointer to a menu entry, so the menu calls the same methods as
    // the buttons and keys.
    auto item = [this](const char* caption, void (HistoryWindow::*action)()) {
        MenuItem(menuEntry, caption, this, [this, action] { (this->*action)(); });
    };
    item("填入被叫号码(&F)", &HistoryWindow::ChooseSelected);
    item("删除(&D)", &HistoryWindow::DeleteSelected);
    menuEntry->addSeparator();
    item("清空(&C)", &HistoryWindow::ClearAll);
    超级列表框_通话记录->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(超级列表框_通话记录, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                menuEntry->popup(超级列表框_通话记录->viewport()->mapToGlobal(at));
            });

    auto* buttons = new QHBoxLayout;
    标签_状态 = new QLabel(U("双击一条记录，号码即填入被叫号码框。"), this);
    标签_状态->setObjectName(U("标签_状态"));
    标签_状态->setWordWrap(true);
    buttons->addWidget(标签_状态, 1);
    buttons->addWidget(按钮_删除记录);
    buttons->addWidget(按钮_清空记录);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(超级列表框_通话记录, 1);
    layout->addLayout(buttons);

    // The columns, the list's frame and a scroll bar, and the window's margins.
    resize(total + 2 * 超级列表框_通话记录->frameWidth() +
               style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, 超级列表框_通话记录) + 12,
           330);
    BelongTo(this, mainWindow);
    PlaceNearParent(this, mainWindow);
    Reload();
}

// CallCosts takes every reading and every record and returns one optional cost per record. The
// loop indexes costs by row, so it relies on the two vectors having the same length.
void HistoryWindow::Reload() {
    records_ = history_.List();
    // What a call cost, where the balance read before and after it tells.
    const std::vector<std::optional<long long>> costs =
        CallCosts(ReadingsFile(Proc().readingsPath).List(), records_);
    auto* list = 超级列表框_通话记录;
    // Updates are paused while the rows are rebuilt, so the table repaints once.
    list->setUpdatesEnabled(false);
    // clearContents deletes the old items, and setRowCount then matches the row count to records_
    // exactly.
    list->clearContents();
    list->setRowCount(static_cast<int>(records_.size()));
    int row = 0;
    for (const CallRecord& r : records_) {
        const Text cells[] = {r.time, r.callee, r.name, r.caller, Gbk(OutcomeCaption(r.outcome))};
        for (int col = 0; col < 5; ++col)
            list->setItem(row, col, new QTableWidgetItem(ToQ(cells[col])));
        const auto& cost = costs[static_cast<size_t>(row)];
        // A cost that the readings cannot attribute leaves the cell empty, with a tooltip saying
        // 未归属.
        auto* item = new QTableWidgetItem(cost ? ToQ(FormatAmount(*cost)) : QString());
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(cost ? U("通话前后两次读到的余额之差（元）") : U("未归属"));
        list->setItem(row, 5, item);
        ++row;
    }
    list->setUpdatesEnabled(true);
    // With no records both buttons are disabled; ClearAll also returns early on an empty list.
    const bool any = !records_.empty();
    按钮_删除记录->setEnabled(any);
    按钮_清空记录->setEnabled(any);
}

// The guard's result is ignored because nothing follows the message.
void HistoryWindow::TellNotWritten() {
    WindowGuard guard(this);
    (void)guard.Run([this] {
        platform_.MessageBox(Gbk("无法写入通话记录文件，记录没有改变。"),
                             box::kOkButton | box::kStopIcon, Gbk("通话记录"));
    });
}

// A count of zero or less changes nothing. Otherwise the hint is replaced by a red warning, and
// nothing in this window sets the hint back.
void HistoryWindow::TellUnrecorded(int calls) {
    if (calls <= 0) return;
    标签_状态->setText(U("有 %1 次通话未能记入通话记录：无法写入通话记录文件。").arg(calls));
    QPalette p = 标签_状态->palette();
    p.setColor(QPalette::WindowText, QColor(0xd0, 0x10, 0x10));
    标签_状态->setPalette(p);
}

// Only the first selected row counts; the table allows a single selection.
int HistoryWindow::SelectedRow() const {
    const auto rows = 超级列表框_通话记录->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void HistoryWindow::ChooseSelected() {
    const int row = SelectedRow();
    // A row outside records_ is ignored, as is a missing callback.
    if (row < 0 || row >= static_cast<int>(records_.size())) return;
    if (choose_) choose_(ToQ(records_[static_cast<size_t>(row)].callee));
    close();
}

void HistoryWindow::DeleteSelected() {
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(records_.size())) return;
    // Kept as a copy because Reload replaces records_.
    const CallRecord gone = records_[static_cast<size_t>(row)];
    if (!history_.Remove(gone)) {
        // Not there any more is as good as removed; still there means the file kept it.
        Reload();
        if (std::find(records_.begin(), records_.end(), gone) != records_.end()) TellNotWritten();
        return;
    }
    // Example for the selection below: deleting row 4 of five leaves four records, so min(4, 3)
    // selects the new last row. Deleting row 1 selects the entry that moved up into row 1.
    Reload();
    // The next entry takes the deleted one's place, so Del can go on.
    if (!records_.empty())
        超级列表框_通话记录->selectRow(std::min(row, static_cast<int>(records_.size()) - 1));
}

// answer starts as kNo, so only an explicit Yes clears the history.
void HistoryWindow::ClearAll() {
    if (records_.empty()) return;
    WindowGuard guard(this);
    int answer = kNo;
    if (!guard.Run([&] {
            answer = platform_.MessageBox(Gbk("确定要清空全部通话记录吗？"),
                                          box::kYesNoButtons | box::kQuestionIcon, Gbk("通话记录"));
        }))
        return;
    if (answer != kYes) return;
    // On failure the table is not reloaded and still shows what the file kept.
    if (!history_.Clear()) {
        TellNotWritten();
        return;
    }
    Reload();
}

// Both keys are consumed, so the table's own handling of Enter and Delete never runs.
bool HistoryWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == 超级列表框_通话记录 && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ChooseSelected();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            DeleteSelected();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace zv
