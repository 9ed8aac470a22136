// Forwarding plans in words, as the windows show them (GBK).
#pragma once

#include "portal/forwardplan.h"

#include <ctime>

namespace zv {

// "13812345678（我的手机）", or the number alone without a memo.
Text NumberWords(const PlanNumber& number);
// The numbers in order, apart by "、"; "无" when there is none.
Text NumbersWords(const std::vector<PlanNumber>& numbers);
// The caption of an option's value as the settings tab lists it; "无法读取" for kUnread.
Text OptionWords(const OptionField& field, int value);

// What a step does, with the numbers as they stand before it and the options as the portal
// holds them (the options post names the options it changes).
Text StepWords(const PlanStep& step, const std::vector<PlanNumber>& before,
               const ForwardingOptions& now, const ForwardPlan& plan);
// The steps, each on a line of its own, numbered from 1.
Text StepsWords(const std::vector<PlanStep>& steps, const ForwardingState& state,
                const ForwardPlan& plan);
// Each difference on a line: what the portal holds and what the plan holds.
Text DifferenceWords(const PlanDifferences& differences, const ForwardingState& state,
                     const ForwardPlan& plan);
// The plan's numbers and options, a line each, as the account tab words the options.
Text PlanWords(const ForwardPlan& plan);

// The one message a switch ends with: done, failed, or unknown (a step whose arrival nobody can
// tell); what failed or is unknown, why, and where the portal now differs from the plan.
struct SwitchMessage {
    enum class Kind { Switched, Failed, Unknown } kind = Kind::Failed;
    Text text;
};
SwitchMessage SwitchMessageOf(const SwitchReport& report, const ForwardPlan& plan);

// "工作日 08:30", "周末 10:00", "每天 07:00", "周一、周三 08:30"; empty without a schedule.
Text ScheduleWords(const Schedule& schedule);
// When a due time was, seen from now: "08:30" today, "昨天 08:30", else "3月14日 08:30".
Text DueWords(std::time_t due, std::time_t now);

} // namespace zv
