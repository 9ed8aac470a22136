// The wall clock that stamps the calls and the balance readings. Tests put their own in place,
// so a call and the readings around it fall in the seconds they choose.
#pragma once

#include <ctime>
#include <functional>

namespace zv {

using Clock = std::function<std::time_t()>;

std::time_t Now();
// An empty clock puts the system's back.
void SetClock(Clock clock);

} // namespace zv
