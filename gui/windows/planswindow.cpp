/*
 * Lists the forwarding plans a PlanEditor keeps, shows the selected plan's content, and lets the
 * person move, rename, remove or schedule it. Every action calls the editor and then Reload
 * rebuilds the list from editor_.Plans(), so a list row and an editor index always name the same
 * plan. Reload, ShowSelected and SaveSchedule share filling_: while controls are being set from a
 * plan, the signals they raise must not write a schedule back. AskPlanName keeps prompting until a
 * name passes both PlanNameRefusal and the caller's own check.
 */
#include "gui/windows/planswindow.h"

#include "gui/base/guard.h"
#include "gui/base/widgets.h"
#include "net/charset.h"
#include "portal/planfile.h"
#include "portal/planwords.h"

#include <algorithm>

namespace zv {

// Each round starts from the trimmed text typed last time, so a refused name comes back for
// correction. It returns nullopt when the prompt is cancelled, or when parent is gone after either
// modal box. taken may show its own message and return false; the loop then simply asks again.
std::optional<Text> AskPlanName(Platform& platform, QWidget* parent, const char* title,
                                const QString& initial,
                                const std::function<bool(const Text&)>& taken) {
    QString typed = initial;
    for (;;) {
        // The prompt and the message box are modal and may outlive parent, so a QPointer tracks it
        // across each of them.
        QPointer<QWidget> alive = parent;
        const std::optional<QString> answer =
            platform.AskText(parent, Gbk(title), Gbk("方案名称:"), typed);
        if (!answer || !alive) return std::nullopt;
        typed = answer->trimmed();
        const std::string utf8 = typed.toStdString();
        const Text name = Utf8ToGbk(utf8);
        // A name that is not empty in UTF-8 but converts to an empty GBK text lost characters in
        // conversion, so it gets its own refusal. Otherwise PlanNameRefusal decides, and an empty
        // refusal means the name is acceptable.
        Text refusal = !utf8.empty() && name.empty() ? Gbk("方案名称中有无法保存的字符")
                                                     : PlanNameRefusal(name);
        // Only a name with no refusal reaches taken, so taken never has to judge a name a plan
        // cannot have.
        if (refusal.empty() && taken(name)) return name;
        if (!refusal.empty())
            platform.MessageBox(refusal, box::kOkButton | box::kExclamationIcon, Gbk(title));
        // The message box was modal as well, so parent is checked again before prompting once
        // more.
        if (!alive) return std::nullopt;
    }
}

PlansWindow::PlansWindow(Platform& platform, QWidget* mainWindow, PlanEditor& editor)
    : QWidget(mainWindow, Qt::Window | Qt::Dialog | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform), editor_(editor) {
    setObjectName(QStringLiteral("PlansWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(U("管理呼转方案"));
    setFixedSize(400, 392);
    QLabel* plans = Caption(this, "方案:", {12, 8, 150, 18});
    列表框_方案 = Make<QListWidget>(this, "列表框_方案", {12, 28, 150, 202});
    NameByLabel(plans, 列表框_方案, "呼转方案列表");
    TipWhenElided(列表框_方案);
    QLabel* content = Caption(this, "内容:", {172, 8, 216, 18});
    编辑框_方案内容 = Make<QPlainTextEdit>(this, "编辑框_方案内容", {172, 28, 216, 202});
    编辑框_方案内容->setReadOnly(true);
    NameByLabel(content, 编辑框_方案内容, "方案内容");
    按钮_上移 = Button(this, "按钮_上移", "上移", {12, 238, 72, 24});
    按钮_下移 = Button(this, "按钮_下移", "下移", {90, 238, 72, 24});
    按钮_重命名 = Button(this, "按钮_重命名", "重命名...", {172, 238, 104, 24});
    按钮_删除 = Button(this, "按钮_删除", "删除", {284, 238, 104, 24});
    按钮_上移->setAccessibleName(U("上移方案"));
    按钮_下移->setAccessibleName(U("下移方案"));
    按钮_重命名->setAccessibleName(U("重命名方案"));
    按钮_删除->setAccessibleName(U("删除方案"));

    分组框_定时切换 = Group(this, "分组框_定时切换", "定时切换", {12, 270, 376, 80});
    选择框_按时切换 = Make<QCheckBox>(分组框_定时切换, "选择框_按时切换", {8, 24, 100, 20});
    选择框_按时切换->setText(U("按时切换"));
    QLabel* time = Caption(分组框_定时切换, "时间:", {120, 25, 34, 18});
    时间框_切换时间 = Make<QTimeEdit>(分组框_定时切换, "时间框_切换时间", {156, 22, 70, 22});
    时间框_切换时间->setDisplayFormat(QStringLiteral("HH:mm"));
    NameByLabel(time, 时间框_切换时间, "切换时间");
    // Index d here is bit d of Schedule::days in ShowSelected and SaveSchedule, so Monday is bit 0
    // and Sunday bit 6.
    static const char* const kDayNames[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    for (int d = 0; d < 7; ++d) {
        QCheckBox* day = Make<QCheckBox>(分组框_定时切换, (Text("选择框_") + kDayNames[d]).c_str(),
                                         {8 + d * 52, 52, 48, 20});
        day->setText(U(kDayNames[d]));
        选择框_星期[static_cast<size_t>(d)] = day;
        // A day toggle saves at once. Toggles caused by ShowSelected or by the default fill are
        // dropped, because SaveSchedule returns while filling_ is set.
        connect(day, &QCheckBox::toggled, this, [this] { SaveSchedule(); });
    }
    按钮_关闭 = Button(this, "按钮_关闭", "关闭", {318, 358, 70, 24});

    connect(列表框_方案, &QListWidget::currentRowChanged, this, [this] { ShowSelected(); });
    connect(按钮_上移, &QPushButton::clicked, this, [this] { MoveSelected(true); });
    connect(按钮_下移, &QPushButton::clicked, this, [this] { MoveSelected(false); });
    connect(按钮_重命名, &QPushButton::clicked, this, [this] { RenameSelected(); });
    connect(按钮_删除, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(按钮_关闭, &QPushButton::clicked, this, [this] { close(); });
    // The default fill runs under filling_, so the five day toggles do not each save; a single
    // SaveSchedule follows. Example: no day checked, schedule switched on, Monday to Friday are
    // checked (days 0x1F) at 08:00, and minute 480 is saved.
    connect(选择框_按时切换, &QCheckBox::toggled, this, [this](bool on) {
        // A schedule switched on starts as workdays at 08:00 when no day is chosen.
        if (on && !filling_ &&
            std::none_of(选择框_星期.begin(), 选择框_星期.end(),
                         [](QCheckBox* b) { return b->isChecked(); })) {
            filling_ = true;
            for (int d = 0; d < 5; ++d)
                选择框_星期[static_cast<size_t>(d)]->setChecked(true);
            时间框_切换时间->setTime(QTime(8, 0));
            filling_ = false;
        }
        SaveSchedule();
    });
    connect(时间框_切换时间, &QTimeEdit::timeChanged, this, [this] { SaveSchedule(); });

    // A fresh list has currentRow -1, which Reload keeps, so the first row is chosen explicitly
    // afterwards. The resulting currentRowChanged runs ShowSelected.
    Reload();
    列表框_方案->setCurrentRow(列表框_方案->count() > 0 ? 0 : -1);
    BelongTo(this, mainWindow);
    PlaceNearParent(this, mainWindow);
}

// Checking the row against the editor's current plan count turns a row left stale by a change in
// the editor into -1.
int PlansWindow::Selected() const {
    const int row = 列表框_方案->currentRow();
    return row >= 0 && static_cast<size_t>(row) < editor_.Plans().size() ? row : -1;
}

// The row is read before clear(). clear and addItem emit currentRowChanged, which ShowSelected
// ignores while filling_ is set; the explicit ShowSelected at the end then fills the controls
// once.
void PlansWindow::Reload() {
    const int row = 列表框_方案->currentRow();
    filling_ = true;
    列表框_方案->clear();
    const Text active = editor_.ActivePlan();
    for (const ForwardPlan& p : editor_.Plans()) {
        const Text schedule = ScheduleWords(p.schedule);
        Text shown = p.name + (schedule.empty() ? Text() : Gbk("（") + schedule + Gbk("）"));
        if (p.name == active) shown += Gbk("（使用中）");
        列表框_方案->addItem(ToQ(shown));
    }
    filling_ = false;
    // std::min moves the selection back when the list shrank. For example, row 3 with three plans
    // left becomes row 2, and an empty list gives -1.
    列表框_方案->setCurrentRow(std::min(row, 列表框_方案->count() - 1));
    ShowSelected();
}

// With no selection, a default Schedule fills the controls and the plan-dependent controls are
// disabled. filling_ keeps the checkbox, time and day signals from saving while this happens.
void PlansWindow::ShowSelected() {
    if (filling_) return;
    const int at = Selected();
    filling_ = true;
    const ForwardPlan* p = at < 0 ? nullptr : &editor_.Plans()[static_cast<size_t>(at)];
    编辑框_方案内容->setPlainText(p ? ToQ(PlanWords(*p)) : QString());
    const Schedule s = p ? p->schedule : Schedule{};
    选择框_按时切换->setChecked(s.set());
    // minute counts minutes since midnight: 510 gives 8:30.
    时间框_切换时间->setTime(QTime(s.minute / 60, s.minute % 60));
    for (int d = 0; d < 7; ++d)
        选择框_星期[static_cast<size_t>(d)]->setChecked(s.days & (1u << d));
    filling_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{按钮_重命名, 按钮_删除, 分组框_定时切换})
        w->setEnabled(p);
    按钮_上移->setEnabled(at > 0);
    按钮_下移->setEnabled(p && static_cast<size_t>(at) + 1 < editor_.Plans().size());
    // Enabling is decided after filling, so time and days are greyed exactly when the schedule box
    // shows unchecked.
    const bool on = 选择框_按时切换->isChecked();
    时间框_切换时间->setEnabled(on);
    for (QCheckBox* day : 选择框_星期)
        day->setEnabled(on);
}

// With the box unchecked, a default Schedule is written, which clears days and time. The editor is
// called only when the schedule differs, but Reload always runs so the row text shows the schedule
// words.
void PlansWindow::SaveSchedule() {
    if (filling_) return;
    const int at = Selected();
    if (at < 0) return;
    Schedule s;
    if (选择框_按时切换->isChecked()) {
        for (int d = 0; d < 7; ++d)
            if (选择框_星期[static_cast<size_t>(d)]->isChecked()) s.days |= 1u << d;
        const QTime t = 时间框_切换时间->time();
        // Example: 08:30 gives 8 * 60 + 30 = 510.
        s.minute = t.hour() * 60 + t.minute();
    }
    if (!(s == editor_.Plans()[static_cast<size_t>(at)].schedule))
        editor_.SchedulePlan(static_cast<size_t>(at), s);
    Reload();
}

// The bounds are checked here as well, because the method is public and can be called without its
// button. The selection follows the plan only when the editor reports the move succeeded.
void PlansWindow::MoveSelected(bool up) {
    const int at = Selected();
    if (at < 0 || (up && at == 0) || (!up && static_cast<size_t>(at) + 1 >= editor_.Plans().size()))
        return;
    if (editor_.MovePlan(static_cast<size_t>(at), up))
        列表框_方案->setCurrentRow(at + (up ? -1 : 1));
    Reload();
}

// The check accepts the old name or any name no plan has. A clash shows a box and returns false,
// so AskPlanName asks again. The window may close during the modal prompt, so alive is tested
// before the editor is used. An unchanged name makes no editor call.
void PlansWindow::RenameSelected() {
    const int at = Selected();
    if (at < 0) return;
    const Text old = editor_.Plans()[static_cast<size_t>(at)].name;
    QPointer<PlansWindow> alive = this;
    const auto name = AskPlanName(platform_, this, "重命名呼转方案", ToQ(old), [&](const Text& n) {
        const auto& plans = editor_.Plans();
        if (n == old || std::none_of(plans.begin(), plans.end(),
                                     [&n](const ForwardPlan& p) { return p.name == n; }))
            return true;
        platform_.MessageBox(Gbk("已有名为“") + n + Gbk("”的方案，请换一个名称"),
                             box::kOkButton | box::kExclamationIcon, Gbk("重命名呼转方案"));
        return false;
    });
    if (!alive || !name || *name == old) return;
    editor_.RenamePlan(static_cast<size_t>(at), *name);
    Reload();
}

void PlansWindow::RemoveSelected() {
    const int at = Selected();
    if (at < 0) return;
    // The name is copied before the modal question, while the index is known to be valid.
    const Text name = editor_.Plans()[static_cast<size_t>(at)].name;
    WindowGuard guard(this);
    // answer starts as kNo, so only an explicit yes removes the plan. When guard.Run reports
    // false, nothing more is done.
    int answer = kNo;
    if (!guard.Run([&] {
            answer =
                platform_.MessageBox(Gbk("确定删除呼转方案“") + name + Gbk("”吗？"),
                                     box::kYesNoButtons | box::kQuestionIcon, Gbk("删除呼转方案"));
        }))
        return;
    if (answer != kYes) return;
    editor_.RemovePlan(static_cast<size_t>(at));
    Reload();
}

} // namespace zv
