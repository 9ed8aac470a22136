/*
 * Keeps one process-wide replaceable clock; Now calls it when set, else reads system time.
 */
#include "store/clock.h"

namespace zv {

namespace {
Clock& Current() {
    static Clock clock;
    return clock;
}
} // namespace

std::time_t Now() {
    return Current() ? Current()() : std::time(nullptr);
}

void SetClock(Clock clock) {
    Current() = std::move(clock);
}

} // namespace zv
