/*
 * Reads and writes the plan book kept in a profile file: one numbered section per plan and a state
 * section holding the active plan's name and the watch time. ReadPlanBook asks for one fixed list
 * of keys from every section and takes the values by position, so Keys, ReadPlan and the state
 * branch must agree on that order. Sections that fail to read, repeat a name or come after
 * kMaxPlans plans are dropped. WritePlanBook removes every plan section and writes the plans
 * renumbered from 1, together with the state section, in a single RewriteProfileSections call.
 */
#include "portal/planfile.h"

#include "store/names.h"
#include "store/profile.h"
#include "store/readings.h"

#include <algorithm>

namespace zv {

namespace {

// Compared in lower case: the prefix must be followed by at least one character, all of them
// digits, so prefix plus "3" matches while the prefix alone or prefix plus "3a" does not.
bool IsPlanSection(const Text& section) {
    const Text name = LowerAscii(section);
    const size_t prefix = std::char_traits<char>::length(plan::kSectionPrefix);
    return name.size() > prefix && name.compare(0, prefix, plan::kSectionPrefix) == 0 &&
           std::all_of(name.begin() + static_cast<long>(prefix), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Keys and sections count from 1 for the file: place 0 gives the key followed by "1".
Text Numbered(const char* key, size_t place) {
    return key + FromNumber(static_cast<long long>(place + 1));
}

// The keys read from every section, in this order.
TextList Keys() {
    // The first five keys sit at positions 0 to 4, which ReadPlan and the state branch of
    // ReadPlanBook index directly; number and memo pairs follow from position 5, then one key per
    // option field.
    TextList keys = {plan::kName, plan::kDays, plan::kTime, plan::kActive, plan::kWatched};
    for (size_t i = 0; i < kMaxForwardingNumbers; ++i) {
        keys.push_back(Numbered(plan::kNumber, i));
        keys.push_back(Numbered(plan::kMemo, i));
    }
    for (const OptionField& f : OptionFields())
        keys.push_back(f.key);
    return keys;
}

// A section's values as a plan; false when they do not make one.
bool ReadPlan(const TextList& v, ForwardPlan& plan) {
    plan.name = Text(TrimBlanks(v[0]));
    plan.schedule = ParseSchedule(v[1], v[2]);
    size_t at = 5;
    for (size_t i = 0; i < kMaxForwardingNumbers; ++i, at += 2)
        if (!v[at].empty()) plan.numbers.push_back({v[at], PlanMemo(v[at + 1])});
    for (const OptionField& f : OptionFields()) {
        const Text& value = v[at++];
        const bool digits = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        // A value with any non-digit or four or more digits reads as -1: "12" gives 12, while
        // "1234" or "-1" give -1; ValidOptions then decides whether the options make a plan.
        plan.options.*f.value = digits && value.size() < 4 ? static_cast<int>(ToNumber(value)) : -1;
    }
    return !plan.name.empty() && ValidOptions(plan.options);
}

} // namespace

PlanBook ReadPlanBook(const Text& path) {
    PlanBook book;
    for (const SectionValues& s : ReadProfileSectionValues(path, Keys())) {
        // The state section is read with the plan keys too, and only the active name and watch
        // stamp are taken; a stamp that does not parse gives 0, never watched.
        if (LowerAscii(s.name) == plan::kStateSection) {
            book.active = s.values[3];
            book.watched = ParseStamp(s.values[4]).value_or(0);
            continue;
        }
        ForwardPlan plan;
        // A later section with a name already held is dropped, so the first one that reads wins;
        // once kMaxPlans plans are held every further section is skipped.
        if (!IsPlanSection(s.name) || book.plans.size() >= kMaxPlans || !ReadPlan(s.values, plan) ||
            FindPlan(book, plan.name))
            continue;
        book.plans.push_back(std::move(plan));
    }
    // Afterwards active is either empty or the name of a plan in book.plans.
    if (!FindPlan(book, book.active)) book.active.clear();
    return book;
}

bool WritePlanBook(const Text& path, const PlanBook& book) {
    // Every plan section found goes, including ones the book no longer has a plan for.
    TextList removed;
    for (const Text& section : ListProfileSections(path))
        if (IsPlanSection(section)) removed.push_back(section);
    std::vector<ProfileWrite> writes;
    for (size_t i = 0; i < book.plans.size() && i < kMaxPlans; ++i) {
        const ForwardPlan& p = book.plans[i];
        // Sections are named by place in book.plans, so the first plan always goes to the prefix
        // plus "1" whatever section it was read from.
        const Text section = Numbered(plan::kSectionPrefix, i);
        writes.emplace_back(section, plan::kName, p.name);
        for (size_t k = 0; k < p.numbers.size() && k < kMaxForwardingNumbers; ++k) {
            writes.emplace_back(section, Numbered(plan::kNumber, k), p.numbers[k].number);
            writes.emplace_back(section, Numbered(plan::kMemo, k), p.numbers[k].memo);
        }
        for (const OptionField& f : OptionFields())
            writes.emplace_back(section, f.key, FromNumber(p.options.*f.value));
        // An unset schedule writes no days or time; ParseSchedule reads the missing days as no
        // schedule.
        if (p.schedule.set()) {
            writes.emplace_back(section, plan::kDays, DaysText(p.schedule.days));
            writes.emplace_back(section, plan::kTime, TimeText(p.schedule.minute));
        }
    }
    writes.emplace_back(plan::kStateSection, plan::kActive, book.active);
    // A book never watched gets an empty value rather than a stamp.
    writes.emplace_back(plan::kStateSection, plan::kWatched,
                        book.watched ? StampText(book.watched) : Text());
    return RewriteProfileSections(path, removed, writes);
}

const ForwardPlan* FindPlan(const PlanBook& book, const Text& name) {
    for (const ForwardPlan& p : book.plans)
        if (p.name == name) return &p;
    return nullptr;
}

Text PlanNameRefusal(const Text& name) {
    if (name.empty()) return Gbk("方案名称不能为空");
    if (name.size() > kMaxPlanName) return Gbk("方案名称最长20个汉字或40个字母");
    return {};
}

} // namespace zv
