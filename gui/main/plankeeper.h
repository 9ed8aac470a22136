// The forwarding plans of the main window: the "呼转方案" menu, saving what the last refresh read
// as a plan, switching to one with a single question, keeping the plan in force in view at every
// refresh, and switching on a plan's schedule.
#pragma once

#include "gui/base/platform.h"
#include "gui/main/accounttab.h"
#include "gui/main/planswitch.h"
#include "gui/main/settingstab.h"
#include "gui/main/tabhost.h"
#include "gui/windows/planswindow.h"
#include "portal/planfile.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <functional>

namespace zv {

// How a switch that was asked for ended.
enum class SwitchOutcome {
    Switched,    // the portal, read afresh, equals the plan
    Declined,    // the person answered No
    Failed,      // a step failed, or the portal differs from the plan afterwards
    Unknown,     // a step went out and nobody can tell whether it arrived
    Cancelled,   // the person ended a wait before anything was sent
    Lapsed,      // the sign-in lapsed; told as everywhere else
    NoSuchPlan,  // told in a message
    NotSignedIn, // nothing asked: the account cannot be used now
    Busy,        // another switch runs
};

class PlanKeeper : public QObject, public SwitchHost, public PlanEditor {
  public:
    // menu: the "呼转方案" submenu, filled whenever it opens. busy: kept disabled while a switch
    // runs. signedIn: whether the account can be used now (signed in, no login window open).
    PlanKeeper(Platform& platform, TabHost& host, AccountTab& account, SettingsTab& settings,
               QWidget* busy, QMenu* menu, std::function<bool()> signedIn);

    // The plans in the person's order, and the one the portal was last known to equal (empty:
    // none).
    const std::vector<ForwardPlan>& Plans() const override { return book_.plans; }
    Text ActivePlan() const override { return book_.active; }
    // Asks "切换到呼转方案“…”？" with the changes listed, and on Yes switches and tells the
    // outcome in one message. Asks nothing when the account cannot be used now.
    SwitchOutcome SwitchAsking(const Text& name);

    // "保存当前设置为方案...": asks for a name and keeps what the last refresh read, with the
    // options as sent since, when the portal accepted them.
    void SaveCurrent();
    // "管理...", or the open one brought forward.
    PlansWindow* OpenManager();
    PlansWindow* manager() const { return manager_; }

    // After each refresh that read the account page: the portal compared with the plan in
    // force; a difference no change made here explains is told once.
    void Observe(const AccountOverview& overview);
    // The person changed the forwarding numbers, or sent the options, on the settings tab.
    void ForwardingEdited() { editedHere_ = true; }
    void OptionsSent(const ForwardingOptions& options, const PortalResult& result);
    // After a sign-in, once the login window has gone: a schedule missed meanwhile is offered.
    void SignedIn();
    // The schedule's timer: a plan that fell due while signed in is switched to without a
    // question, and a notice tells what happened.
    void Tick();

    bool RenamePlan(size_t index, const Text& name) override;
    bool RemovePlan(size_t index) override;
    bool MovePlan(size_t index, bool up) override;
    bool SchedulePlan(size_t index, const Schedule& schedule) override;

    PortalResult ReadForwarding() override { return host_.RefreshAccountOverview(); }
    const ForwardingState& State() const override { return state_; }
    Text CustomerId() const override { return host_.CustomerId(); }
    void OptionsPosted(const ForwardingOptions& options, Verdict verdict) override;

    QTimer* 时钟_定时切换;

  private:
    // Writes the book and keeps it; a write that fails is told. A change of the plans is kept
    // only when written; a change of the state (the plan in force, the watch) in any case.
    bool Write(const PlanBook& book, bool keepUnwritten = false);
    void ShowActive();
    void FillMenu();
    SwitchOutcome Run(const ForwardPlan& plan, bool scheduled);
    // The latest due time in (book_.watched, now] of all schedules, and its plan.
    const ForwardPlan* Due(std::time_t now, std::time_t& due) const;
    void Arm();
    Platform& platform_;
    TabHost& host_;
    AccountTab& account_;
    SettingsTab& settings_;
    QPointer<QWidget> busy_;
    QMenu* menu_;
    std::function<bool()> signedIn_;
    PlanBook book_;
    ForwardingState state_;
    bool haveState_ = false;
    // The options last posted and accepted: what the account page does not show is known so.
    ForwardingOptions sent_ = ForwardingState{}.options;
    bool switching_ = false;
    bool editedHere_ = false;
    bool watching_ = false; // the schedules apply: signed in, and the missed one offered
    bool toldUnwritten_ = false;
    Text changedFrom_; // the plan the portal was found to differ from, while none is in force
    QPointer<PlansWindow> manager_;
};

} // namespace zv
