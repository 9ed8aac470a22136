/*
 * Keeps the book of forwarding plans read from the plans file and routes every change through
 * Write, which stores the new book and shows a box when the file cannot be written. The plan in
 * force is shown on the account tab by ShowActive, and the plans menu is rebuilt each time it
 * opens. A switch goes from the menu or from others through SwitchAsking, or from a schedule
 * through Tick, into Run, which calls RunSwitch while switching_ blocks a second switch. Observe
 * compares each refreshed account state with the plan in force and drops that plan once the portal
 * differs. Tick runs a due schedule only after SignedIn has set watching_, and Arm re-arms the
 * single-shot timer after each change and each tick.
 */
#include "gui/main/plankeeper.h"

#include "gui/base/guard.h"
#include "gui/base/widgets.h"
#include "portal/planwords.h"
#include "store/clock.h"
#include "store/settings.h"

#include <algorithm>
#include <utility>

namespace zv {

namespace {
// Title of the boxes and notifications about plans.
const char* const kTitle = "呼转方案";

// Builds "方案“name”" for the status lines and the messages.
Text Quoted(const Text& name) {
    return Gbk("方案“") + name + Gbk("”");
}
} // namespace

PlanKeeper::PlanKeeper(Platform& platform, TabHost& host, AccountTab& account,
                       SettingsTab& settings, QWidget* busy, QMenu* menu,
                       std::function<bool()> signedIn)
    : platform_(platform), host_(host), account_(account), settings_(settings), busy_(busy),
      menu_(menu), signedIn_(std::move(signedIn)), book_(ReadPlanBook(Proc().plansPath)) {
    时钟_定时切换 = new QTimer(this);
    时钟_定时切换->setObjectName(U("时钟_定时切换"));
    // Single-shot: Tick calls Arm first, so each expiry sets up the next.
    时钟_定时切换->setSingleShot(true);
    connect(时钟_定时切换, &QTimer::timeout, this, [this] { Tick(); });
    // Rebuilt on every opening, so the checks and the enabled items follow book_ and switching_ as
    // they are then.
    connect(menu_, &QMenu::aboutToShow, this, [this] { FillMenu(); });
    FillMenu();
    ShowActive();
    Arm();
}

// On success the new book is taken and the warning may be shown again. With keepUnwritten a failed
// write still takes the book in memory, so the bookkeeping of the plan in force goes on; without
// it book_ stays as it was and the caller gets false.
bool PlanKeeper::Write(const PlanBook& book, bool keepUnwritten) {
    if (WritePlanBook(Proc().plansPath, book)) {
        book_ = book;
        toldUnwritten_ = false;
        return true;
    }
    // With keepUnwritten only the first failure in a row is told; a dropped change is told every
    // time.
    if (keepUnwritten) book_ = book;
    // Told once until a write succeeds again: the plan in force changes at every switch.
    if (!std::exchange(toldUnwritten_, true) || !keepUnwritten)
        platform_.MessageBox(Gbk("无法保存呼转方案：文件无法写入") + "\n" +
                                 PathText(Proc().plansPath),
                             box::kOkButton | box::kExclamationIcon, Gbk(kTitle));
    return false;
}

// Does nothing while switching, so Run's "正在切换…" line stays; otherwise shows the plan in force,
// else the plan Observe found changed elsewhere, else "无".
void PlanKeeper::ShowActive() {
    if (switching_) return;
    if (!book_.active.empty())
        account_.ShowPlan(book_.active, Gbk("呼转设置与") + Quoted(book_.active) + Gbk("相同"));
    else if (!changedFrom_.empty())
        account_.ShowPlan(Gbk("已在别处更改"),
                          Gbk("呼转设置已在别处更改，与") + Quoted(changedFrom_) + Gbk("不同"));
    else
        account_.ShowPlan(Gbk("无"), {});
}

void PlanKeeper::FillMenu() {
    menu_->clear();
    QAction* save = MenuItem(menu_, "保存当前设置为方案(&S)...", this, [this] { SaveCurrent(); });
    save->setEnabled(!switching_);
    menu_->addSeparator();
    for (const ForwardPlan& p : book_.plans) {
        // '&' is doubled so it shows as itself rather than marking a shortcut; the schedule goes
        // after the tab into the shortcut column.
        QString caption = ToQ(p.name).replace(QLatin1Char('&'), QStringLiteral("&&"));
        const Text schedule = ScheduleWords(p.schedule);
        if (!schedule.empty()) caption += QLatin1Char('\t') + ToQ(schedule);
        QAction* a = menu_->addAction(caption);
        a->setObjectName(U("方案:") + ToQ(p.name));
        a->setCheckable(true);
        a->setChecked(p.name == book_.active);
        a->setEnabled(!switching_);
        // A copy, because the menu items and the plans they came from may be gone once the lambda
        // runs.
        const Text name = p.name;
        // After the menu has closed and let go of the item.
        connect(a, &QAction::triggered, this, [this, name] {
            QTimer::singleShot(0, this, [this, name] { SwitchAsking(name); });
        });
    }
    if (book_.plans.empty()) menu_->addAction(U("（还没有方案）"))->setEnabled(false);
    menu_->addSeparator();
    MenuItem(menu_, "管理(&M)...", this, [this] { OpenManager(); });
}

PlansWindow* PlanKeeper::OpenManager() {
    if (!manager_) {
        manager_ = new PlansWindow(platform_, host_.HostWindow(), *this);
        manager_->show();
    }
    manager_->raise();
    manager_->activateWindow();
    return manager_;
}

// Refused until a refresh has read the forwarding state.
void PlanKeeper::SaveCurrent() {
    if (!haveState_) {
        platform_.MessageBox(Gbk("还没有读取到呼转设置：请先登录，再保存呼转方案"),
                             box::kOkButton | box::kExclamationIcon, Gbk(kTitle));
        return;
    }
    // What the last refresh read; the options the account page does not show, as the
    // settings tab's lists hold them.
    ForwardPlan plan{{}, PlanNumbers(state_.numbers), state_.options, {}};
    // Only the first kMaxForwardingNumbers numbers are kept.
    if (plan.numbers.size() > kMaxForwardingNumbers) plan.numbers.resize(kMaxForwardingNumbers);
    const ForwardingOptions chosen = settings_.ChosenOptions();
    bool known = true;
    // Each option the account page left unread is taken from the settings tab, and the plan then
    // counts as not known.
    for (const OptionField& f : OptionFields())
        if (plan.options.*f.value == kUnread) {
            plan.options.*f.value = chosen.*f.value;
            known = false;
        }
    // AskPlanName runs a dialog; when the keeper is gone by the time it returns, nothing here is
    // touched.
    QPointer<PlanKeeper> self = this;
    const std::optional<Text> name =
        AskPlanName(platform_, host_.HostWindow(), "保存呼转方案", {}, [&](const Text& n) {
            if (FindPlan(book_, n))
                return platform_.MessageBox(Gbk("已有名为“") + n + Gbk("”的方案，要替换它吗？"),
                                            box::kYesNoButtons | box::kQuestionIcon,
                                            Gbk("保存呼转方案")) == kYes;
            if (book_.plans.size() < kMaxPlans) return true;
            platform_.MessageBox(Gbk("最多只能保存20个呼转方案，请换一个已有方案的名称替换它，"
                                     "或先在“管理”中删除不用的方案"),
                                 box::kOkButton | box::kExclamationIcon, Gbk("保存呼转方案"));
            return false;
        });
    if (!self || !name) return;
    plan.name = *name;
    PlanBook next = book_;
    auto same = std::find_if(next.plans.begin(), next.plans.end(),
                             [&](const ForwardPlan& p) { return p.name == plan.name; });
    if (same != next.plans.end()) {
        // A replaced plan keeps the schedule of the one it replaces.
        plan.schedule = same->schedule;
        *same = plan;
    } else {
        next.plans.push_back(plan);
    }
    // In force from now on only when every option is known to be on the portal as kept.
    if (known) {
        next.active = plan.name;
        changedFrom_.clear();
    } else if (next.active == plan.name) {
        // Replacing the plan in force with one not fully known means it can no longer claim to be
        // in force.
        next.active.clear();
    }
    Write(next);
    ShowActive();
    if (manager_) manager_->Reload();
}

// editedHere_ is read once and cleared. When the active plan no longer matches, it is cleared; a
// change made here sets no changedFrom_ and sends no notification.
void PlanKeeper::Observe(const AccountOverview& overview) {
    state_ = StateOf(overview, sent_);
    haveState_ = true;
    if (switching_) return;
    const bool here = std::exchange(editedHere_, false);
    const ForwardPlan* active = FindPlan(book_, book_.active);
    if (!active || !Compare(state_, *active, false).any()) return;
    const Text name = active->name;
    PlanBook next = book_;
    next.active.clear();
    Write(next, true);
    changedFrom_ = here ? Text() : name;
    ShowActive();
    if (manager_) manager_->Reload();
    // Told once: the plan is no longer in force, so the next refresh finds nothing to tell.
    if (!here && platform_.CanNotify())
        platform_.Notify({Gbk(kTitle),
                          Gbk("呼转设置已在别处更改，与") + Quoted(name) + Gbk("不同"),
                          {},
                          {},
                          {},
                          {}});
}

void PlanKeeper::OptionsPosted(const ForwardingOptions& options, Verdict verdict) {
    // Accepted: the portal holds them all, whatever the account page read before says.
    // Unknown: it may or may not, until the page is read again.
    if (verdict == Verdict::Accepted) {
        // OptionsPosted also shows the options in the settings lists; OptionsSent below does not.
        sent_ = state_.options = options;
    } else if (verdict == Verdict::Unknown) {
        // Reset to what a default ForwardingState holds until the page is read again.
        sent_ = state_.options = ForwardingState{}.options;
    }
    // The lists show what was sent last, so a later "提交" keeps it.
    if (verdict == Verdict::Accepted || verdict == Verdict::Unknown) settings_.ShowOptions(options);
}

void PlanKeeper::OptionsSent(const ForwardingOptions& options, const PortalResult& result) {
    // Makes the next Observe drop a plan that no longer matches quietly, as a change made here.
    editedHere_ = true;
    if (result.verdict == Verdict::Accepted)
        sent_ = state_.options = options;
    else if (result.verdict == Verdict::Unknown)
        sent_ = state_.options = ForwardingState{}.options;
}

SwitchOutcome PlanKeeper::SwitchAsking(const Text& name) {
    // The checks run in order: busy, unknown name (told in a box), not signed in (returned
    // silently), then the question.
    if (switching_) return SwitchOutcome::Busy;
    const ForwardPlan* found = FindPlan(book_, name);
    if (!found) {
        platform_.MessageBox(Gbk("没有名为“") + name + Gbk("”的呼转方案"),
                             box::kOkButton | box::kExclamationIcon, Gbk(kTitle));
        return SwitchOutcome::NoSuchPlan;
    }
    if (!signedIn_()) return SwitchOutcome::NotSignedIn;
    const ForwardPlan plan = *found;
    Text question = Gbk("切换到呼转方案“") + plan.name + Gbk("”？");
    // With a read state the question lists the steps, or says a re-read will check when nothing
    // differs.
    if (haveState_) {
        const std::vector<PlanStep> steps = PlanSteps(state_, plan);
        question += steps.empty()
                        ? "\n\n" + Gbk("当前的呼转设置已与该方案相同，将重新读取核对。")
                        : "\n\n" + Gbk("将要进行的更改：") + "\n" + StepsWords(steps, state_, plan);
    }
    // Trailing newlines are trimmed so the box ends on text.
    while (!question.empty() && question.back() == '\n')
        question.pop_back();
    WindowGuard guard(this);
    int answer = kNo;
    // When guard.Run returns false, Declined is returned and no member is touched.
    if (!guard.Run([&] {
            answer = platform_.MessageBox(question, box::kYesNoButtons | box::kQuestionIcon,
                                          Gbk("切换呼转方案"));
        }))
        return SwitchOutcome::Declined;
    if (answer != kYes) return SwitchOutcome::Declined;
    return Run(plan, false);
}

SwitchOutcome PlanKeeper::Run(const ForwardPlan& plan, bool scheduled) {
    if (switching_) return SwitchOutcome::Busy;
    // The plan in force is cleared and written before switching, so a switch that stops partway
    // leaves no plan claimed.
    const Text previous = book_.active;
    PlanBook leaving = book_;
    leaving.active.clear();
    Write(leaving, true);
    changedFrom_.clear();
    account_.ShowPlan(Gbk("正在切换…"), Gbk("正在切换到") + Quoted(plan.name));
    switching_ = true;
    SwitchReport report;
    // The keeper goes with the main window: when that went away nothing here may be touched.
    if (!RunSwitch(*this, plan, busy_, host_.HostWindow(), report)) return SwitchOutcome::Failed;
    switching_ = false;
    // The plan in force before, when nothing was changed after all.
    const ForwardPlan* before = FindPlan(book_, previous);
    // The switched plan becomes active; otherwise the previous one returns when the page was read
    // and still matches it, else none. Example: switching from A to B fails before any change, the
    // page is read and still matches A, so A stays in force.
    PlanBook after = book_;
    after.active = report.switched()                                                 ? plan.name
                   : before && report.read && !Compare(state_, *before, false).any() ? previous
                                                                                     : Text();
    Write(after, true);
    ShowActive();
    if (manager_) manager_->Reload();
    if (report.lapsed) {
        // A lapsed sign-in goes to the host, which opens the login window.
        host_.SignInLapsed();
        return SwitchOutcome::Lapsed;
    }
    // Cancelled before any step: nothing to tell.
    if (report.cancelled && report.steps.empty()) return SwitchOutcome::Cancelled;
    const SwitchMessage m = SwitchMessageOf(report, plan);
    const SwitchOutcome outcome = m.kind == SwitchMessage::Kind::Switched  ? SwitchOutcome::Switched
                                  : m.kind == SwitchMessage::Kind::Unknown ? SwitchOutcome::Unknown
                                                                           : SwitchOutcome::Failed;
    // A scheduled switch notifies where the platform can, and uses the box otherwise.
    if (scheduled && platform_.CanNotify()) {
        platform_.Notify({Gbk("按时切换呼转方案"), m.text, {}, {}, {}, {}});
        return outcome;
    }
    const bool done = outcome == SwitchOutcome::Switched;
    platform_.MessageBox(m.text,
                         box::kOkButton | (done ? box::kInformationIcon : box::kExclamationIcon),
                         Gbk(done                                ? kTitle
                             : outcome == SwitchOutcome::Unknown ? "结果未知"
                                                                 : "切换失败"));
    return outcome;
}

// Picks the plan with the latest time due since book_.watched. Example: one plan due at 8:00,
// another at 9:00, now 9:30: the 9:00 plan wins, and on equal times the earlier plan in the list
// stays.
const ForwardPlan* PlanKeeper::Due(std::time_t now, std::time_t& due) const {
    const ForwardPlan* latest = nullptr;
    for (const ForwardPlan& p : book_.plans)
        if (const auto at = LastDue(p.schedule, book_.watched, now); at && (!latest || *at > due)) {
            latest = &p;
            due = *at;
        }
    return latest;
}

void PlanKeeper::SignedIn() {
    watching_ = true;
    const std::time_t now = Now();
    std::time_t due = 0;
    // A missed time is looked for only when a watch time was recorded before.
    const ForwardPlan* missed = book_.watched ? Due(now, due) : nullptr;
    const ForwardPlan plan = missed ? *missed : ForwardPlan{};
    // The watch matters only to a schedule; a schedule set later starts its own.
    if (std::any_of(book_.plans.begin(), book_.plans.end(),
                    [](const ForwardPlan& p) { return p.schedule.set(); })) {
        PlanBook next = book_;
        next.watched = now;
        Write(next, true);
    }
    Arm();
    WindowGuard guard(this);
    // Not switched by itself: the person may have chosen otherwise meanwhile.
    if (missed && (!haveState_ || Compare(state_, plan, true).any())) {
        int answer = kNo;
        if (!guard.Run([&] {
                answer = platform_.MessageBox(Gbk("错过了 ") + DueWords(due, now) + Gbk(" 的") +
                                                  Quoted(plan.name) + Gbk("，现在切换吗？"),
                                              box::kYesNoButtons | box::kQuestionIcon,
                                              Gbk("定时切换呼转方案"));
            }))
            return;
        if (answer == kYes && !guard.Run([&] { Run(plan, false); })) return;
    }
}

void PlanKeeper::Tick() {
    Arm();
    // watching_ is set again only by SignedIn.
    if (!signedIn_()) {
        watching_ = false; // a time that passes now is offered at the next sign-in
        return;
    }
    // Nothing runs before SignedIn or during a switch.
    if (!watching_ || switching_) return;
    const std::time_t now = Now();
    std::time_t due = 0;
    const ForwardPlan* found = Due(now, due);
    if (!found) return;
    const ForwardPlan plan = *found;
    PlanBook next = book_;
    // watched moves to now before the run, so the same due time is not found again at the next
    // tick.
    next.watched = now;
    Write(next, true);
    Run(plan, true);
}

void PlanKeeper::Arm() {
    const std::time_t now = Now();
    std::optional<std::time_t> next;
    for (const ForwardPlan& p : book_.plans)
        if (const auto at = NextDue(p.schedule, now); at && (!next || *at < *next)) next = at;
    if (!next) {
        时钟_定时切换->stop();
        return;
    }
    // At most a minute away, so a clock set anew or a sleep of the machine is seen soon.
    const long long seconds = std::clamp<long long>(*next - now, 1, 60);
    时钟_定时切换->start(static_cast<int>(seconds * 1000));
}

// The plan in force and changedFrom_ follow the new name; changedFrom_ changes only after the
// write succeeded.
bool PlanKeeper::RenamePlan(size_t index, const Text& name) {
    if (index >= book_.plans.size()) return false;
    PlanBook next = book_;
    const Text old = std::exchange(next.plans[index].name, name);
    if (next.active == old) next.active = name;
    if (!Write(next)) return false;
    if (changedFrom_ == old) changedFrom_ = name;
    ShowActive();
    return true;
}

// Re-armed, because the removed plan may have held the nearest schedule.
bool PlanKeeper::RemovePlan(size_t index) {
    if (index >= book_.plans.size()) return false;
    PlanBook next = book_;
    const Text name = next.plans[index].name;
    if (next.active == name) next.active.clear();
    next.plans.erase(next.plans.begin() + static_cast<long>(index));
    if (!Write(next)) return false;
    if (changedFrom_ == name) changedFrom_.clear();
    ShowActive();
    Arm();
    return true;
}

bool PlanKeeper::MovePlan(size_t index, bool up) {
    // Index 0 moved up wraps other to the largest size_t, which fails the bounds check below.
    const size_t other = up ? index - 1 : index + 1;
    if (index >= book_.plans.size() || other >= book_.plans.size()) return false;
    PlanBook next = book_;
    std::swap(next.plans[index], next.plans[other]);
    return Write(next);
}

bool PlanKeeper::SchedulePlan(size_t index, const Schedule& schedule) {
    if (index >= book_.plans.size()) return false;
    PlanBook next = book_;
    next.plans[index].schedule = schedule;
    // A schedule counts from now on: no time before it was set is missed.
    if (schedule.set()) next.watched = std::max(next.watched, Now());
    if (!Write(next)) return false;
    Arm();
    return true;
}

} // namespace zv
