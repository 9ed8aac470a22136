// When a forwarding plan applies by itself: days of the week and a local time of day.
#pragma once

#include "net/text.h"

#include <ctime>
#include <optional>

namespace zv {

struct Schedule {
    unsigned days = 0; // bit 0 Monday ... bit 6 Sunday; no schedule when none is set
    int minute = 0;    // of the local day, 0 to 1439
    bool set() const { return days != 0; }
    bool operator==(const Schedule&) const = default;
};

inline constexpr unsigned kWorkdays = 0x1F;
inline constexpr unsigned kWeekend = 0x60;
inline constexpr unsigned kEveryDay = 0x7F;

// As the plan file keeps it: the days as the digits 1 (Monday) to 7 ("12345") and the time as
// "08:30". A schedule that does not read is none.
Text DaysText(unsigned days);
Text TimeText(int minute);
Schedule ParseSchedule(const Text& days, const Text& time);

// The latest local time in (after, upTo] at which the schedule falls due; none when there is
// none or no schedule is set.
std::optional<std::time_t> LastDue(const Schedule& schedule, std::time_t after, std::time_t upTo);
// The first one after the given time.
std::optional<std::time_t> NextDue(const Schedule& schedule, std::time_t after);

} // namespace zv
