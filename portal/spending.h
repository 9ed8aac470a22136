// What the balance readings tell: the values a refresh read, the cost of a call where it can
// be known, the days the balance will last, the free minutes used per month, and the export.
#pragma once

#include "portal/account.h"
#include "store/callhistory.h"
#include "store/readings.h"

#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace zv {

// The minutes as the overview shows them ("60 分钟"); nothing for a failure text or anything
// else that is not a whole number of minutes.
std::optional<long long> MinutesOf(std::string_view shown);

// The balance, free minutes and used minutes of a read overview; nothing when one of them did
// not read.
std::optional<ReadingValues> ReadingValuesOf(const AccountOverview& overview);

// The cost in fen of each call (in the order given), where the readings tell it. The calls the
// portal set up or may have set up since the balance last moved are pending. When two readings
// differ, the drop of the balance is the cost of the one pending call if it is the only one,
// the portal set it up, the balance did not rise, the free minutes stayed and the used ones did
// not fall, and it was not placed in the same second as either reading (which came first is not
// known then). Then nothing is pending any more. Every other call has no cost: nothing is
// guessed.
std::vector<std::optional<long long>> CallCosts(const std::vector<Reading>& readings,
                                                const std::vector<CallRecord>& calls);

// The days the balance of the last reading lasts at the spending of the 30 days before now:
// every fall of the balance between two readings (a rise is a top-up and left out), the part of
// it that falls inside the 30 days by time, spread over the 30 days or, when the readings begin
// later, over the time since the first one (a day at least). Nothing when nothing was spent.
inline constexpr std::time_t kSpendingDays = 30;
std::optional<long long> DaysLeft(const std::vector<Reading>& readings, std::time_t now);
// "按近30天用量，余额约可用 N 天", or "近30天无消费".
Text DaysLeftText(std::optional<long long> days);

// The free minutes used in each local month that has a reading after the first: the rises of
// the used minutes, a fall counting as a count begun again.
struct MonthUse {
    int year = 0;
    int month = 0; // 1 to 12
    long long minutes = 0;
    bool operator==(const MonthUse&) const = default;
};
std::vector<MonthUse> UsedMinutesByMonth(const std::vector<Reading>& readings);

// CSV in UTF-8 with the byte-order mark:
// "时间,余额(元),赠送通话时间(分钟),已用赠送时间(分钟),充值", the local time, the amount in 元, the
// minutes, and "是" for a top-up.
Text ReadingsCsv(const std::vector<Reading>& readings);
// Through ReplaceFile, made as any program makes a file to share.
bool WriteReadingsCsv(const Text& path, const std::vector<Reading>& readings);

} // namespace zv
