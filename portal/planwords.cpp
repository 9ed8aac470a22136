/*
 * Words forwarding plans, switch steps and switch outcomes as GBK text for the windows, each
 * literal going through Gbk before it is joined. StepsWords replays the steps over the portal's
 * numbers with AfterStep, so each step names a number as it stands just before that step.
 * SwitchMessageOf composes the one closing message from a SwitchReport: it picks switched, failed
 * or unknown, then adds the last step, its reason, the differences still left and what to do next.
 * ScheduleWords and DueWords word times by the local clock.
 */
#include "portal/planwords.h"

namespace zv {

// The memo follows the number in full-width parentheses with no space between them.
Text NumberWords(const PlanNumber& n) {
    return n.memo.empty() ? n.number : n.number + Gbk("（") + n.memo + Gbk("）");
}

Text NumbersWords(const std::vector<PlanNumber>& numbers) {
    if (numbers.empty()) return Gbk("无");
    Text out;
    for (const PlanNumber& n : numbers)
        out += (out.empty() ? Text() : Gbk("、")) + NumberWords(n);
    return out;
}

Text OptionWords(const OptionField& field, int value) {
    // kUnread is checked before the choices; a value no choice has is shown as its number, so 7
    // gives "7".
    if (value == kUnread) return Gbk("无法读取");
    for (const OptionChoice& c : field.choices)
        if (c.value == value) return Gbk(c.caption);
    return FromNumber(value);
}

Text StepWords(const PlanStep& step, const std::vector<PlanNumber>& before,
               const ForwardingOptions& now, const ForwardPlan& plan) {
    using Kind = PlanStep::Kind;
    // A position that is negative or past the end of before leaves at null and the number words
    // empty, rather than reading out of range.
    const PlanNumber* at = step.position >= 0 && static_cast<size_t>(step.position) < before.size()
                               ? &before[static_cast<size_t>(step.position)]
                               : nullptr;
    const Text atWords = at ? NumberWords(*at) : Text();
    switch (step.kind) {
    case Kind::Update:
        // The position counts from 0 in the code and from 1 in the words: position 0 reads as the
        // first number.
        return Gbk("将第") + FromNumber(step.position + 1) + Gbk("个转接号码 ") + atWords +
               Gbk(" 改为 ") + NumberWords(step.content);
    case Kind::Add:
        return Gbk("添加转接号码 ") + NumberWords(step.content);
    case Kind::Remove:
        return Gbk("删除转接号码 ") + atWords;
    case Kind::Top:
        return Gbk("置顶转接号码 ") + atWords;
    case Kind::Up:
        return Gbk("上移转接号码 ") + atWords;
    case Kind::Options:
        break;
    }
    // Only options where the portal's value differs from the plan's are named, each with its label
    // and the plan's value, joined by a full-width comma.
    Text changed;
    for (const OptionField& f : OptionFields())
        if (now.*f.value != plan.options.*f.value)
            changed += (changed.empty() ? Text() : Gbk("，")) + Gbk(f.label) + " " +
                       OptionWords(f, plan.options.*f.value);
    return Gbk("提交呼转选项：") + changed;
}

Text StepsWords(const std::vector<PlanStep>& steps, const ForwardingState& state,
                const ForwardPlan& plan) {
    Text out;
    // The list starts as the portal holds it and is advanced after each step, so the second step's
    // words see the list as the first step leaves it.
    std::vector<PlanNumber> numbers = PlanNumbers(state.numbers);
    int n = 0;
    for (const PlanStep& step : steps) {
        out += FromNumber(++n) + ". " + StepWords(step, numbers, state.options, plan) + "\n";
        numbers = AfterStep(numbers, step);
    }
    return out;
}

Text DifferenceWords(const PlanDifferences& d, const ForwardingState& state,
                     const ForwardPlan& plan) {
    Text out;
    auto line = [&out](const Text& what, const Text& now, const Text& wanted) {
        out += what + Gbk("：现为 ") + now + Gbk("；方案为 ") + wanted + "\n";
    };
    // The numbers differ as a whole and get one line; each option index picks its field from
    // OptionFields by position, so the indexes must lie within that list.
    if (d.numbers)
        line(Gbk("转接号码"), NumbersWords(PlanNumbers(state.numbers)), NumbersWords(plan.numbers));
    for (int i : d.options) {
        const OptionField& f = OptionFields()[static_cast<size_t>(i)];
        line(Gbk(f.label), OptionWords(f, state.options.*f.value),
             OptionWords(f, plan.options.*f.value));
    }
    return out;
}

Text PlanWords(const ForwardPlan& plan) {
    Text out = Gbk("转接号码：");
    if (plan.numbers.empty()) out += Gbk("无");
    int n = 0;
    for (const PlanNumber& number : plan.numbers)
        out += "\n  " + FromNumber(++n) + ". " + NumberWords(number);
    for (const OptionField& f : OptionFields())
        out += "\n" + Gbk(f.label) + Gbk("：") + OptionWords(f, plan.options.*f.value);
    const Text schedule = ScheduleWords(plan.schedule);
    if (!schedule.empty()) out += "\n" + Gbk("定时切换：") + schedule;
    return out;
}

SwitchMessage SwitchMessageOf(const SwitchReport& r, const ForwardPlan& plan) {
    using Kind = SwitchMessage::Kind;
    const Text quoted = Gbk("呼转方案“") + plan.name + Gbk("”");
    // A switch that happened wins; a failed first read means nothing was changed; only after these
    // is the last step looked at.
    if (r.switched()) return {Kind::Switched, Gbk("已切换到") + quoted};
    if (!r.firstRead.accepted())
        return {Kind::Failed, WithReason(Gbk("未能切换到") + quoted +
                                             Gbk("：未能读取当前的呼转设置，没有做任何更改"),
                                         r.firstRead)};
    // The last step's end alone decides between unknown and failed.
    const StepOutcome* last = r.steps.empty() ? nullptr : &r.steps.back();
    const bool unknown = last && last->end == StepEnd::Unknown;
    Text text = unknown ? Gbk("切换到") + quoted + Gbk("的结果未知") : Gbk("未能切换到") + quoted;
    // A last step that ended Done adds no step line; one that ended Unknown as the third step adds
    // a line naming step 3 and its words.
    if (last && last->end != StepEnd::Done) {
        text += "\n" + Gbk("第") + FromNumber(static_cast<long long>(r.steps.size())) +
                Gbk("步（") + last->words + Gbk("）");
        switch (last->end) {
        case StepEnd::Unknown:
            text += Gbk("结果未知");
            break;
        case StepEnd::NotSent:
            // NotSent covers both a cancelled switch and a number whose id could not be read;
            // r.cancelled tells them apart.
            text += r.cancelled ? Gbk("已取消") : Gbk("未发送：未能读取该号码的编号");
            break;
        default: {
            // Why: the request that did not arrive whole, else the portal that answered and did
            // not do it.
            const PortalResult why = last->sent.end != RequestEnd::Completed ||
                                             last->step.kind == PlanStep::Kind::Options
                                         ? last->sent
                                         : PortalResult{Verdict::Refused, RequestEnd::Completed};
            text += WithReason(Gbk("失败"), why);
        }
        }
    }
    // Differences are added only when r.read is set, so they rest on a state that was read.
    if (r.read && r.differences.any())
        text +=
            "\n" + Gbk("与方案不同之处：") + "\n" + DifferenceWords(r.differences, r.state, plan);
    // The two closing prompts exclude each other: an unknown end asks for a refresh before
    // switching again, an unread state asks only for a refresh.
    if (unknown)
        text += "\n" + Gbk("请刷新后查看，再决定是否重新切换");
    else if (!r.read)
        text += "\n" + Gbk("请点击“刷新显示”查看");
    // Trailing newlines, such as those the difference lines leave, are taken off so the text ends
    // on words.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return {unknown ? Kind::Unknown : Kind::Failed, text};
}

Text ScheduleWords(const Schedule& s) {
    if (!s.set()) return {};
    static const char* const kDays[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    Text days;
    // A named set is used only on an exact match; workdays plus Saturday is 0x3F and lists each
    // day instead.
    if (s.days == kEveryDay)
        days = Gbk("每天");
    else if (s.days == kWorkdays)
        days = Gbk("工作日");
    else if (s.days == kWeekend)
        days = Gbk("周末");
    else
        for (int d = 0; d < 7; ++d)
            if (s.days & (1u << d)) days += (days.empty() ? Text() : Gbk("、")) + Gbk(kDays[d]);
    return days + " " + TimeText(s.minute);
}

Text DueWords(std::time_t due, std::time_t now) {
    std::tm d{}, n{};
    localtime_r(&due, &d);
    localtime_r(&now, &n);
    const Text time = TimeText(d.tm_hour * 60 + d.tm_min);
    // The same year and day of the year means today, so the time alone is shown.
    if (d.tm_year == n.tm_year && d.tm_yday == n.tm_yday) return time;
    // Yesterday comes from taking a day off now's fields at noon and letting mktime normalise
    // them, so the first of a month or year rolls back properly and a clock change cannot skip a
    // day.
    std::tm yesterday = n;
    yesterday.tm_mday -= 1;
    yesterday.tm_hour = 12;
    yesterday.tm_isdst = -1;
    mktime(&yesterday);
    if (d.tm_year == yesterday.tm_year && d.tm_yday == yesterday.tm_yday)
        return Gbk("昨天 ") + time;
    // Any other day, earlier or later, shows month and day without a year.
    return FromNumber(d.tm_mon + 1) + Gbk("月") + FromNumber(d.tm_mday) + Gbk("日 ") + time;
}

} // namespace zv
