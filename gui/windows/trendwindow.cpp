/*
 * Builds the balance-trend window and keeps its chart, table, days-left label and export button in
 * step with one set of values. Show and the constructor store the values and call Fill, which sets
 * the label and the button and then calls ShowRange for the range the combo box holds. ShowRange
 * turns the range into a span with Span, hands every reading to the chart, and rebuilds the table
 * from the readings the chart reports drawn. The combo box's signal also calls ShowRange, and
 * ShowRange only draws once the combo box already holds the range it was given. Export writes
 * every reading, whatever the range, not only those shown.
 */
#include "gui/windows/trendwindow.h"

#include "gui/base/guard.h"
#include "gui/base/widgets.h"
#include "portal/balance.h"
#include "portal/spending.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace zv {

namespace {
// Seconds in a day, to turn the recent range's day count into a span of time.
constexpr std::time_t kDay = 86400;
} // namespace

TrendWindow::TrendWindow(Platform& platform, QWidget* mainWindow, Values values)
    // A dialog: X11 window managers keep it above the main window it belongs to.
    : QWidget(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::CustomizeWindowHint),
      platform_(platform), values_(std::move(values)) {
    setObjectName(QStringLiteral("TrendWindow"));
    // Closing the window, including with the close button, deletes it, so a pointer held to it
    // must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(U("余额走势"));
    setWindowIcon(ProgramIcon());

    auto* rangeCaption = new QLabel(U("显示范围(&R)："), this);
    组合框_范围 = new QComboBox(this);
    组合框_范围->setObjectName(U("组合框_范围"));
    组合框_范围->addItems({U("近30天"), U("近12个月"), U("全部")});
    // With the "&R" in the caption, Alt+R moves the focus to the combo box.
    rangeCaption->setBuddy(组合框_范围);
    组合框_范围->setAccessibleName(U("显示范围"));
    标签_可用天数 = new QLabel(this);
    标签_可用天数->setObjectName(U("标签_可用天数"));
    标签_可用天数->setTextInteractionFlags(Qt::TextSelectableByMouse);

    图表_余额走势 = new TrendChart(this);
    图表_余额走势->setObjectName(U("图表_余额走势"));
    // The five columns must match the five cells ShowRange builds for each row.
    超级列表框_读数 = new QTableWidget(0, 5, this);
    超级列表框_读数->setObjectName(U("超级列表框_读数"));
    超级列表框_读数->setAccessibleName(U("余额读数"));
    超级列表框_读数->setHorizontalHeaderLabels(
        {U("时间"), U("余额(元)"), U("赠送通话时间(分钟)"), U("已用赠送时间(分钟)"), U("备注")});
    auto* header = 超级列表框_读数->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    超级列表框_读数->verticalHeader()->hide();
    超级列表框_读数->verticalHeader()->setDefaultSectionSize(20);
    超级列表框_读数->setSelectionBehavior(QAbstractItemView::SelectRows);
    超级列表框_读数->setEditTriggers(QAbstractItemView::NoEditTriggers);
    超级列表框_读数->setWordWrap(false);
    选择夹_走势 = new QTabWidget(this);
    选择夹_走势->setObjectName(U("选择夹_走势"));
    选择夹_走势->setAccessibleName(U("走势图与读数"));
    选择夹_走势->addTab(图表_余额走势, U("走势图"));
    选择夹_走势->addTab(超级列表框_读数, U("读数"));

    按钮_导出 = new QPushButton(U("导出CSV(&E)..."), this);
    按钮_导出->setObjectName(U("按钮_导出"));
    按钮_导出->setAccessibleName(U("导出CSV"));
    按钮_关闭 = new QPushButton(U("关闭"), this);
    按钮_关闭->setObjectName(U("按钮_关闭"));

    auto* top = new QHBoxLayout;
    top->addWidget(rangeCaption);
    top->addWidget(组合框_范围);
    top->addSpacing(16);
    top->addWidget(标签_可用天数, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(按钮_导出);
    bottom->addStretch(1);
    bottom->addWidget(按钮_关闭);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(选择夹_走势, 1);
    layout->addLayout(bottom);

    // Readings of less than 30 days are drawn across the whole width.
    const auto& r = values_.readings;
    // This runs before the signal is connected, so it draws nothing; Fill at the end of the
    // constructor does the first drawing.
    组合框_范围->setCurrentIndex(
        r.empty() || r.front().time >= Span(kLast30Days).first ? kAll : kLast30Days);
    // The combo box's item order must match the Range values (0, 1, 2), because the index is cast
    // straight to a Range.
    connect(组合框_范围, &QComboBox::currentIndexChanged, this,
            [this](int index) { ShowRange(static_cast<Range>(index)); });
    connect(按钮_导出, &QPushButton::clicked, this, [this] { Export(); });
    connect(按钮_关闭, &QPushButton::clicked, this, [this] { close(); });

    setMinimumSize(480, 380);
    resize(660, 480);
    PlaceNearParent(this, mainWindow);
    Fill();
}

void TrendWindow::Show(Values values) {
    values_ = std::move(values);
    Fill();
}

// The span always ends at the later of now and the newest reading; only its start depends on the
// range.
std::pair<std::time_t, std::time_t> TrendWindow::Span(Range range) const {
    const std::time_t now = values_.now;
    const auto& r = values_.readings;
    // Readings stamped after now (a clock set back) are still shown.
    const std::time_t to = r.empty() ? now : std::max(now, r.back().time);
    switch (range) {
    case kLast30Days:
        return {now - kSpendingDays * kDay, to};
    case kLast12Months:
        return {YearsBefore(now, 1), to};
    case kAll:
    default: {
        // An hour at least, and a little room before the first reading.
        const std::time_t span = std::max<std::time_t>(r.empty() ? 0 : to - r.front().time, 3600);
        // Adds a fiftieth of the span as room before the first reading; a first reading 100 days
        // before the end gives a span of 8,640,000 s and a start 102 days back, while a single
        // reading gives 3600 + 72 s.
        return {to - span - span / 50, to};
    }
    }
}

void TrendWindow::ShowRange(Range range) {
    // Setting the index fires currentIndexChanged, which calls ShowRange again with the same
    // range, so returning here keeps the work from being done twice.
    if (组合框_范围->currentIndex() != range) {
        组合框_范围->setCurrentIndex(range); // comes back here
        return;
    }
    const auto [from, to] = Span(range);
    图表_余额走势->Show(values_.readings, values_.thresholdFen, from, to);
    // The table is filled from the chart's own list, so both tabs show the same readings.
    const std::vector<Reading> shown = 图表_余额走势->shownReadings();
    auto* table = 超级列表框_读数;
    // Updates are off while every row is rebuilt, so the table repaints once at the end.
    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(static_cast<int>(shown.size()));
    int row = 0;
    // Newest first, as the call history lists the calls.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it, ++row) {
        const QString cells[] = {
            ToQ(LocalTimeText(it->time)), ToQ(FormatAmount(it->values.balanceFen)),
            QString::number(it->values.freeMinutes), QString::number(it->values.usedMinutes),
            it->topUp ? U("充值") : QString()};
        for (int col = 0; col < 5; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Columns 1 to 3 hold numbers and are right-aligned; the time and the note stay
            // left-aligned.
            if (col > 0 && col < 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(row, col, item);
        }
    }
    table->setUpdatesEnabled(true);
}

void TrendWindow::Fill() {
    标签_可用天数->setText(values_.readings.empty()
                               ? QString()
                               : ToQ(DaysLeftText(DaysLeft(values_.readings, values_.now))));
    按钮_导出->setEnabled(!values_.readings.empty());
    // currentIndex is -1 when nothing is selected; clamping to 0 falls back to the last 30 days.
    ShowRange(static_cast<Range>(std::max(组合框_范围->currentIndex(), 0)));
}

void TrendWindow::Export() {
    WindowGuard guard(this);
    if (values_.readings.empty()) return;
    Text path;
    // Each platform dialog runs through the guard; when Run reports false for the file dialog, the
    // export stops.
    if (!guard.Run([&] {
            path = platform_.SaveFileName(this, Gbk("导出余额读数"), Gbk("CSV 文件 (*.csv)"),
                                          Gbk("余额读数.csv"));
        }))
        return;
    // An empty path writes nothing and shows no message.
    if (path.empty()) return;
    if (!WriteReadingsCsv(path, values_.readings)) {
        (void)guard.Run([&] {
            platform_.MessageBox(Gbk("无法写入文件：") + PathText(path),
                                 box::kOkButton | box::kStopIcon, Gbk("导出失败："));
        });
        return;
    }
    (void)guard.Run([&] {
        // The count is of every stored reading, matching what was written.
        platform_.MessageBox(Gbk("已导出 ") +
                                 FromNumber(static_cast<long long>(values_.readings.size())) +
                                 Gbk(" 条余额读数到：") + PathText(path),
                             box::kOkButton | box::kInformationIcon);
    });
}

} // namespace zv
