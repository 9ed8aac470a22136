/*
 * Works out how to bring the portal's forwarding list and options to a saved plan. StateOf reads
 * the current state from an account overview, and uses the OptionFields table to turn shown
 * captions into option values. PlanSteps then searches breadth first over the lists that AfterStep
 * makes from each list's Candidates. It returns the shortest run of steps to the plan's numbers,
 * plus an options step when the options differ. Compare reports what still differs, and memos on
 * both sides go through PlanMemo before any comparison.
 */
#include "portal/forwardplan.h"

#include <algorithm>
#include <deque>
#include <map>

namespace zv {

Text PlanMemo(const Text& memo) {
    Text oneLine = memo;
    // Each CR and LF becomes a space before trimming, so "a\r\nb " becomes "a  b".
    std::replace_if(
        oneLine.begin(), oneLine.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return Text(TrimBlanks(oneLine));
}

std::vector<PlanNumber> PlanNumbers(const std::vector<ForwardingNumber>& numbers) {
    std::vector<PlanNumber> out;
    for (const ForwardingNumber& n : numbers)
        out.push_back({n.number, PlanMemo(n.memo)});
    return out;
}

const std::array<OptionField, 7>& OptionFields() {
    // The table is built once. The order of its rows is what Compare's indices in PlanDifferences
    // refer to.
    static const std::array<OptionField, 7> fields = {{
        {"转接类型",
         "transType",
         &ForwardingOptions::transType,
         {{"顺序接听", 1}, {"同时振铃", 2}},
         &AccountOverview::transferType},
        {"呼转显示主叫方式",
         "transCallerType",
         &ForwardingOptions::transCallerType,
         {{"真实主叫", 1}, {"Zorvane号码", 0}},
         &AccountOverview::callerDisplay},
        {"来电回铃音模式",
         "ringType",
         &ForwardingOptions::ringType,
         {{"原号码彩铃", 1}, {"Zorvane号码彩铃", 0}},
         &AccountOverview::ringbackMode},
        {"Zorvane彩铃类型",
         "ringMode",
         &ForwardingOptions::ringMode,
         {{"默认彩铃", 1}, {"Zorvane彩铃类型", 0}},
         &AccountOverview::ringToneType},
        {"接听方式",
         "forbidFlag",
         &ForwardingOptions::forbidFlag,
         {{"正常接听状态", 1}, {"免打扰状态", 0}},
         &AccountOverview::answerMode},
        {"是否允许留言", "isMsg", &ForwardingOptions::isMsg, {{"是", 1}, {"否", 0}}, nullptr},
        {"免打扰提示",
         "ringId",
         &ForwardingOptions::ringId,
         {{"zrv_SetBotherVox1.pcm", 1},
          {"zrv_SetBotherVox2.pcm", 2},
          {"zrv_SetBotherVox3.pcm", 3},
          {"zrv_SetBotherVox4.pcm", 4}},
         nullptr},
    }};
    return fields;
}

bool ValidOptions(const ForwardingOptions& o) {
    for (const OptionField& f : OptionFields())
        if (std::none_of(f.choices.begin(), f.choices.end(),
                         [&](const OptionChoice& c) { return c.value == o.*f.value; }))
            return false;
    return true;
}

ForwardingState StateOf(const AccountOverview& overview, const ForwardingOptions& sent) {
    ForwardingState state;
    state.numbers = overview.forwardingNumbers;
    state.options = sent;
    for (const OptionField& f : OptionFields()) {
        if (!f.shown) continue;
        for (const OptionChoice& c : f.choices)
            if (overview.*f.shown == Gbk(c.caption)) state.options.*f.value = c.value;
    }
    return state;
}

std::vector<PlanNumber> AfterStep(std::vector<PlanNumber> n, const PlanStep& step) {
    // An add has no position: its -1 must not become an iterator.
    const auto at = step.kind == PlanStep::Kind::Add ? n.end() : n.begin() + step.position;
    switch (step.kind) {
    case PlanStep::Kind::Update:
        *at = step.content;
        break;
    case PlanStep::Kind::Add:
        n.push_back(step.content);
        break;
    case PlanStep::Kind::Remove:
        n.erase(at);
        break;
    case PlanStep::Kind::Top:
        std::rotate(n.begin(), at, at + 1);
        break;
    case PlanStep::Kind::Up:
        std::iter_swap(at - 1, at);
        break;
    case PlanStep::Kind::Options:
        // An Options step leaves the numbers as they are.
        break;
    }
    return n;
}

namespace {

using Numbers = std::vector<PlanNumber>;

size_t Count(const Numbers& n, const Text& number) {
    return static_cast<size_t>(
        std::count_if(n.begin(), n.end(), [&](const PlanNumber& x) { return x.number == number; }));
}

// The steps worth trying from a list, in the order ties are settled: moves, removals, changes
// in place, additions. A change in place or an addition only ever writes what the plan holds.
std::vector<PlanStep> Candidates(const Numbers& now, const Numbers& goal, const Numbers& wanted) {
    using Kind = PlanStep::Kind;
    std::vector<PlanStep> out;
    const int size = static_cast<int>(now.size());
    // Top at position 0 would leave the list as it is.
    for (int p = 1; p < size; ++p)
        out.push_back({Kind::Top, p, {}});
    for (int p = 2; p < size; ++p) // one place up from the second is the top
        out.push_back({Kind::Up, p, {}});
    for (int p = 0; p < size; ++p)
        out.push_back({Kind::Remove, p, {}});
    for (int p = 0; p < size; ++p)
        for (const PlanNumber& w : wanted)
            if (w != now[static_cast<size_t>(p)] &&
                Count(now, w.number) == (now[static_cast<size_t>(p)].number == w.number))
                out.push_back({Kind::Update, p, w});
    // An addition is offered only while the list holds fewer than four, and only for a number held
    // fewer times than the goal holds it.
    if (now.size() < kMaxForwardingNumbers)
        for (const PlanNumber& w : wanted)
            if (Count(now, w.number) < Count(goal, w.number)) out.push_back({Kind::Add, -1, w});
    return out;
}

Text Key(const Numbers& n) {
    Text key;
    for (const PlanNumber& x : n)
        key += x.number + '\x1f' + x.memo + '\x1e';
    return key;
}

} // namespace

std::vector<PlanStep> PlanSteps(const ForwardingState& state, const ForwardPlan& plan) {
    std::vector<PlanStep> steps;
    Numbers goal = plan.numbers;
    // Entries past four are dropped and the memos are normalised, so the goal fits the limit that
    // Candidates keeps.
    if (goal.size() > kMaxForwardingNumbers) goal.resize(kMaxForwardingNumbers);
    for (PlanNumber& n : goal)
        n.memo = PlanMemo(n.memo);
    const Numbers start = PlanNumbers(state.numbers);
    if (start != goal) {
        Numbers wanted;
        // wanted holds each distinct goal entry once. These are the only contents an update or an
        // addition may write.
        for (const PlanNumber& n : goal)
            if (std::find(wanted.begin(), wanted.end(), n) == wanted.end()) wanted.push_back(n);
        // Breadth first over the lists the steps make: a handful of numbers gives a few
        // thousand lists at most.
        struct Node {
            Numbers numbers;
            int parent;
            PlanStep step;
        };
        // nodes holds every list reached, with its parent's index and the step that made it. seen
        // keeps a list from being queued twice.
        std::vector<Node> nodes{{start, -1, {}}};
        std::map<Text, bool> seen{{Key(start), true}};
        std::deque<int> queue{0};
        int found = -1;
        while (!queue.empty() && found < 0) {
            const int at = queue.front();
            queue.pop_front();
            for (const PlanStep& step :
                 Candidates(nodes[static_cast<size_t>(at)].numbers, goal, wanted)) {
                Numbers next = AfterStep(nodes[static_cast<size_t>(at)].numbers, step);
                if (!seen.emplace(Key(next), true).second) continue;
                const bool done = next == goal;
                nodes.push_back({std::move(next), at, step});
                if (done) {
                    found = static_cast<int>(nodes.size()) - 1;
                    // Stopping at the first list equal to the goal gives a shortest run, because
                    // breadth first reaches lists in order of how many steps they took.
                    break;
                }
                queue.push_back(static_cast<int>(nodes.size()) - 1);
            }
        }
        // Walking the parents from found back to the root, which is index 0 and left out, rebuilds
        // the steps in order. If the goal was never reached, found stays -1 and no number steps
        // are returned.
        for (int at = found; at > 0; at = nodes[static_cast<size_t>(at)].parent)
            steps.insert(steps.begin(), nodes[static_cast<size_t>(at)].step);
    }
    // A default PlanStep has the kind Options. It is added once, after the number steps, whenever
    // the options compare unequal.
    if (!(state.options == plan.options)) steps.push_back({});
    return steps;
}

PlanDifferences Compare(const ForwardingState& state, const ForwardPlan& plan, bool strict) {
    PlanDifferences d;
    Numbers wanted = plan.numbers;
    for (PlanNumber& n : wanted)
        n.memo = PlanMemo(n.memo);
    d.numbers = PlanNumbers(state.numbers) != wanted;
    const auto& fields = OptionFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const int now = state.options.*fields[i].value;
        // An unread option differs only in strict mode, and a read one differs when it is unequal
        // to the plan's value. Example: a current value of -1 against a plan value of 1 is listed
        // only when strict is set.
        if ((now == kUnread && strict) || (now != kUnread && now != plan.options.*fields[i].value))
            d.options.push_back(static_cast<int>(i));
    }
    return d;
}

} // namespace zv
