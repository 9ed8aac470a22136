#include "portal/planschedule.h"

#include <cctype>
#include <cstdio>

namespace zv {

Text DaysText(unsigned days) {
    Text out;
    for (int d = 0; d < 7; ++d)
        if (days & (1u << d)) out += static_cast<char>('1' + d);
    return out;
}

Text TimeText(int minute) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minute / 60 % 24, minute % 60);
    return buf;
}

Schedule ParseSchedule(const Text& daysText, const Text& time) {
    unsigned days = 0;
    for (char c : daysText) {
        if (c < '1' || c > '7') return {};
        days |= 1u << (c - '1');
    }
    const bool shaped = time.size() == 5 && time[2] == ':' && std::isdigit(time[0] & 0xFF) &&
                        std::isdigit(time[1] & 0xFF) && std::isdigit(time[3] & 0xFF) &&
                        std::isdigit(time[4] & 0xFF);
    if (!days || !shaped) return {};
    const int hour = (time[0] - '0') * 10 + (time[1] - '0');
    const int minute = (time[3] - '0') * 10 + (time[4] - '0');
    if (hour > 23 || minute > 59) return {};
    return {days, hour * 60 + minute};
}

namespace {

// The schedule's time on the local day that lies `days` days from the day of t; false when
// the schedule does not fall on that day.
bool DueOnDay(const Schedule& s, std::time_t t, int days, std::time_t& due) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_mday += days;
    tm.tm_hour = 12; // a noon never falls in a change of the clock
    tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    const std::time_t noon = mktime(&tm); // normalises the day and gives its weekday
    if (noon == -1) return false;
    const int weekday = (tm.tm_wday + 6) % 7; // Monday 0
    if (!(s.days & (1u << weekday))) return false;
    tm.tm_hour = s.minute / 60;
    tm.tm_min = s.minute % 60;
    tm.tm_isdst = -1;
    due = mktime(&tm);
    return due != -1;
}

} // namespace

std::optional<std::time_t> LastDue(const Schedule& s, std::time_t after, std::time_t upTo) {
    if (!s.set() || upTo <= after) return std::nullopt;
    // Every schedule falls due at least once a week: eight days back reach the latest.
    for (int d = 0; d >= -8; --d) {
        std::time_t due;
        if (!DueOnDay(s, upTo, d, due) || due > upTo) continue;
        if (due <= after) return std::nullopt;
        return due;
    }
    return std::nullopt;
}

std::optional<std::time_t> NextDue(const Schedule& s, std::time_t after) {
    if (!s.set()) return std::nullopt;
    for (int d = 0; d <= 8; ++d) {
        std::time_t due;
        if (DueOnDay(s, after, d, due) && due > after) return due;
    }
    return std::nullopt;
}

} // namespace zv
