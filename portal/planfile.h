// The forwarding plans in a profile file of their own beside the phone book, in GBK (the
// sections and keys are in store/names.h). Each change replaces the file once.
#pragma once

#include "portal/forwardplan.h"

#include <ctime>

namespace zv {

inline constexpr size_t kMaxPlans = 20;
// A name's length in bytes: twenty Chinese characters.
inline constexpr size_t kMaxPlanName = 40;

struct PlanBook {
    std::vector<ForwardPlan> plans; // in the person's order
    Text active;                    // the plan the portal was last known to equal; empty: none
    std::time_t watched = 0;        // the schedules were watched up to this time; 0: never
};

// The plans that read (a name not used before, at most four numbers, options each one of its
// choices), at most kMaxPlans; a section that does not read is left out and goes at the next
// write.
PlanBook ReadPlanBook(const Text& path);
// Writes the book in one replacement of the file; false (the file as it was) when it could not.
bool WritePlanBook(const Text& path, const PlanBook& book);

// The plan of that name, or nullptr.
const ForwardPlan* FindPlan(const PlanBook& book, const Text& name);
// Why a name (GBK, blanks around it taken off) cannot be a plan's, or empty when it can.
Text PlanNameRefusal(const Text& name);

} // namespace zv
