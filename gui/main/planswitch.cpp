/*
 * Brings the portal to a forwarding plan as a series of single requests, each followed by a fresh
 * read of the account. RunSwitch reads first, takes the steps from that read through PlanSteps,
 * and for each step looks up its record id in the host's state as read just before it, sends it
 * through Send inside one guarded request, then rereads and judges it. The report gathers each
 * step's outcome, the lapse and cancel flags, whether the last read succeeded, and the differences
 * left.
 */
#include "gui/main/planswitch.h"

#include "gui/base/guard.h"
#include "portal/planwords.h"
#include "store/settings.h"

namespace zv {

namespace {

// Maps a step to its portal request; Top and Up share one move request, with the flag true only
// for Top. Options leaves the switch and is sent after it with the plan's options and the customer
// id, which the number steps do not use.
PortalResult Send(const PlanStep& step, const Text& id, const ForwardPlan& plan,
                  const Text& customerId) {
    const Text host = PortalHost();
    switch (step.kind) {
    case PlanStep::Kind::Update:
        return UpdateForwardingNumber(host, id, step.content.number, step.content.memo);
    case PlanStep::Kind::Add:
        return AddForwardingNumber(host, step.content.number, step.content.memo);
    case PlanStep::Kind::Remove:
        return RemoveForwardingNumber(host, id);
    case PlanStep::Kind::Top:
    case PlanStep::Kind::Up:
        return MoveForwardingNumber(host, id, step.kind == PlanStep::Kind::Top);
    case PlanStep::Kind::Options:
        break;
    }
    return SubmitOptions(host, customerId, plan.options);
}

// Add creates a record and Options concerns no record, so every other kind needs an existing
// record's id.
bool NeedsId(const PlanStep& step) {
    return step.kind != PlanStep::Kind::Add && step.kind != PlanStep::Kind::Options;
}

} // namespace

bool RunSwitch(SwitchHost& host, const ForwardPlan& plan, QWidget* busy, QObject* window,
               SwitchReport& report) {
    WindowGuard guard(window);
    report = {};
    // A false from the guard means the window went away while the read waited, so the function
    // returns without touching anything more.
    if (!guard.Request(busy, [&] { report.firstRead = host.ReadForwarding(); })) return false;
    report.state = host.State();
    // The lapse and cancel flags are kept even when the first read failed; without an accepted
    // read, report.read stays false and no step is sent.
    if (report.firstRead.verdict == Verdict::SignedOut) report.lapsed = true;
    if (report.firstRead.end == RequestEnd::Cancelled) report.cancelled = true;
    if (!report.firstRead.accepted()) return true;
    report.read = true;
    // The steps are worked out once from the first read; each step's position is then looked up in
    // the state read just before it.
    for (const PlanStep& step : PlanSteps(report.state, plan)) {
        const ForwardingState before = host.State();
        const std::vector<PlanNumber> numbers = PlanNumbers(before.numbers);
        StepOutcome out{step, StepWords(step, numbers, before.options, plan), StepEnd::NotSent, {}};
        // A position past the current list gives an empty id: with two numbers, a step at position
        // 2 finds none, is recorded as NotSent, and ends the switch.
        const Text id = NeedsId(step) && static_cast<size_t>(step.position) < before.numbers.size()
                            ? before.numbers[static_cast<size_t>(step.position)].id
                            : Text();
        // An empty id would reach the portal as a request that does nothing, or a wrong one.
        if (NeedsId(step) && id.empty()) {
            report.steps.push_back(out);
            break;
        }
        PortalResult reread;
        bool reads = false;
        // The send, the options notice and the reread run in one guarded request, so the busy
        // control stays disabled throughout; OptionsPosted comes before the reread, as SwitchHost
        // requires.
        if (!guard.Request(busy, [&] {
                out.sent = Send(step, id, plan, host.CustomerId());
                if (step.kind == PlanStep::Kind::Options)
                    host.OptionsPosted(plan.options, out.sent.verdict);
                // Nothing to read after a step the person cancelled, or the sign-in page.
                reads =
                    out.sent.end != RequestEnd::Cancelled && out.sent.verdict != Verdict::SignedOut;
                if (reads) reread = host.ReadForwarding();
            }))
            return false;
        report.steps.push_back(out);
        StepOutcome& done = report.steps.back();
        // A signed-out answer from either request ends the switch as lapsed, with no differences
        // worked out.
        if (out.sent.verdict == Verdict::SignedOut || reread.verdict == Verdict::SignedOut) {
            report.lapsed = true;
            return true;
        }
        // Signed-out is handled above, so here reads is false only for a cancelled send; a
        // cancelled send whose verdict is Unknown may have gone out.
        if (!reads) {
            report.cancelled = true;
            done.end = out.sent.verdict == Verdict::Unknown ? StepEnd::Unknown : StepEnd::NotSent;
            report.read = false;
            break;
        }
        report.read = reread.accepted();
        if (!report.read) {
            // It may have arrived and the list could not be read: nobody knows.
            done.end = out.sent.end == RequestEnd::Unreachable ? StepEnd::Failed : StepEnd::Unknown;
            break;
        }
        report.state = host.State();
        // Options are judged by the portal's answer to the post; a number step by comparing the
        // list read afterwards with AfterStep of the list before: with [A, B], Up at position 1
        // must leave [B, A].
        if (step.kind == PlanStep::Kind::Options)
            done.end = out.sent.accepted()                    ? StepEnd::Done
                       : out.sent.verdict == Verdict::Unknown ? StepEnd::Unknown
                                                              : StepEnd::Failed;
        else
            done.end = PlanNumbers(report.state.numbers) == AfterStep(numbers, step)
                           ? StepEnd::Done
                           : StepEnd::Failed;
        if (done.end != StepEnd::Done) break;
    }
    // Differences are taken from the last state read, also after a step ended the loop early.
    report.differences = Compare(report.state, plan, true);
    return true;
}

} // namespace zv
