// Forwarding plans: a named set of forwarding numbers and options, what the portal holds as far
// as the client can tell, and the fewest operations of the portal that bring it to a plan.
#pragma once

#include "portal/account.h"
#include "portal/operations.h"
#include "portal/planschedule.h"

#include <array>
#include <vector>

namespace zv {

inline constexpr size_t kMaxForwardingNumbers = 4;
// An option whose value nothing tells.
inline constexpr int kUnread = -1;

// A forwarding number as a plan holds it and as plans are compared: the number and its memo.
struct PlanNumber {
    Text number, memo;
    bool operator==(const PlanNumber&) const = default;
};
// A memo as a plan keeps it: line breaks as spaces, without the blanks around it (a profile
// value cannot hold either, and nobody reads them).
Text PlanMemo(const Text& memo);
std::vector<PlanNumber> PlanNumbers(const std::vector<ForwardingNumber>& numbers);

struct ForwardPlan {
    Text name;
    std::vector<PlanNumber> numbers; // in order, at most four
    ForwardingOptions options{};     // the seven values the options form sends
    Schedule schedule;
};

// The seven options: the settings tab's words for each, its choices with their values, and the
// value in the account overview where the account page shows the option in words.
struct OptionChoice {
    const char* caption; // UTF-8
    int value;
};
struct OptionField {
    const char* label; // UTF-8, without the colon
    const char* key;   // the options form's field, and the plan file's key
    int ForwardingOptions::*value;
    std::vector<OptionChoice> choices;
    Text AccountOverview::*shown; // nullptr: the account page does not show it
};
const std::array<OptionField, 7>& OptionFields();
// True when each value is one of its option's choices.
bool ValidOptions(const ForwardingOptions& options);

// What the portal holds, as far as the client can tell: the numbers with their record ids, in
// order, and the options, kUnread where nothing tells.
struct ForwardingState {
    std::vector<ForwardingNumber> numbers;
    ForwardingOptions options{kUnread, kUnread, kUnread, kUnread, kUnread, kUnread, kUnread};
};
// The state a read overview shows. An option the account page shows in words is read from them;
// the others, and one whose words are none of its choices, are taken from sent (the values last
// sent and accepted, kUnread where none were).
ForwardingState StateOf(const AccountOverview& overview, const ForwardingOptions& sent);

// One operation of the portal. A position counts from 0 in the list as it stands before the
// step; the record id is the one the list read last gives that place, so every step can follow
// a refresh that renumbered the records.
struct PlanStep {
    enum class Kind { Update, Add, Remove, Top, Up, Options };
    Kind kind = Kind::Options;
    int position = -1;  // Update, Remove, Top, Up
    PlanNumber content; // Update, Add: what the number becomes
    bool operator==(const PlanStep&) const = default;
};
// The fewest operations that bring the state to the plan: the numbers first, then one options
// post when an option differs or is unread. No step gives a number a second record unless the
// plan holds it twice (the portal may refuse a number it holds already), and the list never
// holds more than four.
std::vector<PlanStep> PlanSteps(const ForwardingState& state, const ForwardPlan& plan);
// The numbers after the step.
std::vector<PlanNumber> AfterStep(std::vector<PlanNumber> numbers, const PlanStep& step);

// Where the state and the plan differ: the numbers (their order and memos included), and the
// options by their place in OptionFields(). Strict: an unread option differs, as a plan is
// active only when everything is known to equal it; otherwise only what was read can differ.
struct PlanDifferences {
    bool numbers = false;
    std::vector<int> options;
    bool any() const { return numbers || !options.empty(); }
};
PlanDifferences Compare(const ForwardingState& state, const ForwardPlan& plan, bool strict);

// How a step of a switch ended. Done: the list read after it shows what it was to do (or the
// portal accepted the options). Failed: the list shows it was not done, or the portal refused
// the options or was never reached. Unknown: it went out, and neither the reply nor a reading
// of the list tells whether it arrived. NotSent: cancelled before it went out, or the list gave
// no record id for its place.
enum class StepEnd { Done, Failed, Unknown, NotSent };
struct StepOutcome {
    PlanStep step;
    Text words; // what it does, in words (StepWords)
    StepEnd end = StepEnd::NotSent;
    PortalResult sent; // how its request ended
};
// What a switch did: the list read first (firstRead), the steps sent until the first one not
// done, and the state as last read, with where it differs from the plan (strictly).
struct SwitchReport {
    PortalResult firstRead;
    std::vector<StepOutcome> steps;
    bool cancelled = false; // the person ended a wait
    bool lapsed = false;    // the portal answered with its sign-in page
    bool read = false;      // the list was read after the last step sent
    ForwardingState state;
    PlanDifferences differences;
    bool switched() const {
        return firstRead.accepted() && read && !cancelled && !lapsed && !differences.any() &&
               (steps.empty() || steps.back().end == StepEnd::Done);
    }
};

} // namespace zv
