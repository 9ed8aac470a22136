/*
 * Turns the stored balance readings into figures, taking them in the order given. MinutesOf and
 * ReadingValuesOf turn a read overview into the numbers of a reading. CallCosts walks each pair of
 * consecutive readings, collects the calls between them as pending and gives the balance drop to a
 * lone qualifying call. DaysLeft spreads the last balance over the spending of the recent window.
 * UsedMinutesByMonth sums the rises of used minutes by local month, and ReadingsCsv writes the
 * readings out as CSV.
 */
#include "portal/spending.h"

#include "portal/balance.h"
#include "store/files.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {
constexpr std::time_t kDay = 86400;
} // namespace

std::optional<long long> MinutesOf(std::string_view shown) {
    // Converted once, so the suffix compares in the encoding that Gbk produces.
    static const Text unit = Gbk("分钟");
    std::string_view s = TrimBlanks(shown, " ");
    if (s.size() >= unit.size() && s.substr(s.size() - unit.size()) == unit)
        s = TrimBlanks(s.substr(0, s.size() - unit.size()), " ");
    // Nine digits at most keeps the total below 10^9, so the loop cannot overflow. For example, "
    // 60 分钟 " gives 60, while "-5" or "1.5" gives nothing.
    if (s.empty() || s.size() > 9) return std::nullopt;
    long long minutes = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        minutes = minutes * 10 + (c - '0');
    }
    return minutes;
}

std::optional<ReadingValues> ReadingValuesOf(const AccountOverview& o) {
    if (!o.read) return std::nullopt;
    const auto balance = BalanceFen(o.balance);
    const auto free = MinutesOf(o.freeMinutes), used = MinutesOf(o.usedMinutes);
    if (!balance || !free || !used) return std::nullopt;
    return ReadingValues{*balance, *free, *used};
}

std::vector<std::optional<long long>> CallCosts(const std::vector<Reading>& readings,
                                                const std::vector<CallRecord>& calls) {
    // Each cost starts empty; only the rule further down fills one.
    std::vector<std::optional<long long>> costs(calls.size());
    struct Placed {
        std::time_t time;
        size_t call;
    };
    // A refused call set nothing up; one whose outcome is unknown may have.
    std::vector<Placed> placed;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].outcome != CallOutcome::Refused)
            if (const auto t = LocalTimeOf(calls[i].time)) placed.push_back({*t, i});
    // A stable sort keeps calls that share a second in their given order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& x, const Placed& y) { return x.time < y.time; });
    // Returns the first call at or after t, so a call in the same second as reading a is taken.
    auto from = [&placed](std::time_t t) {
        return std::lower_bound(placed.begin(), placed.end(), t,
                                [](const Placed& p, std::time_t v) { return p.time < v; });
    };

    std::vector<size_t> pending; // into placed
    // Windows [a, b] of consecutive pairs share their end second, so this flag stops a call being
    // queued twice.
    std::vector<char> isPending(placed.size(), 0);
    bool unordered = false; // a pending call shares its second with a reading
    auto settle = [&] {
        for (size_t p : pending)
            isPending[p] = 0;
        pending.clear();
        unordered = false;
    };
    for (size_t i = 1; i < readings.size(); ++i) {
        const Reading &a = readings[i - 1], &b = readings[i];
        if (b.time < a.time) {
            // The clock was set back: no call can be put between the two.
            settle();
            continue;
        }
        for (auto it = from(a.time); it != placed.end() && it->time <= b.time; ++it) {
            const size_t p = static_cast<size_t>(it - placed.begin());
            unordered = unordered || it->time == a.time || it->time == b.time;
            if (!isPending[p]) pending.push_back(p), isPending[p] = 1;
        }
        const ReadingValues &x = a.values, &y = b.values;
        // Nothing moved yet: a call still going on, or not yet charged, stays pending.
        if (x == y) continue;
        // Example: readings at 10:00 (1000 fen, 60 free, 5 used) and 10:10 (920, 60, 7), with one
        // accepted call at 10:03, cost that call 80 fen. Two pending calls, or a call at 10:00:00
        // exactly, cost nothing.
        if (!unordered && pending.size() == 1 &&
            calls[placed[pending[0]].call].outcome == CallOutcome::Accepted &&
            y.balanceFen <= x.balanceFen && y.freeMinutes == x.freeMinutes &&
            y.usedMinutes >= x.usedMinutes)
            costs[placed[pending[0]].call] = x.balanceFen - y.balanceFen;
        // Every pending call is dropped whether or not it got a cost.
        settle();
    }
    return costs;
}

std::optional<long long> DaysLeft(const std::vector<Reading>& readings, std::time_t now) {
    if (readings.empty()) return std::nullopt;
    const std::time_t start = now - kSpendingDays * kDay;
    double spent = 0; // fen
    for (size_t i = 1; i < readings.size(); ++i) {
        const Reading &a = readings[i - 1], &b = readings[i];
        const long long drop = a.values.balanceFen - b.values.balanceFen;
        // Rises and unchanged balances are skipped, and so are drops whose later reading lies at
        // or before the window start.
        if (drop <= 0 || b.time <= start) continue;
        if (a.time >= start || b.time <= a.time)
            spent += static_cast<double>(drop);
        else
            spent += static_cast<double>(drop) * static_cast<double>(b.time - start) /
                     static_cast<double>(b.time - a.time);
    }
    if (spent <= 0) return std::nullopt;
    const std::time_t since = std::max(start, readings.front().time);
    // Example: first reading 10 days ago, 500 fen spent and a balance of 2000 give 2000 × 10 / 500
    // = 40 days.
    const double days = static_cast<double>(std::max(now - since, kDay)) / kDay;
    const long long balance = readings.back().values.balanceFen;
    // Checked after spending, so an empty balance with no spending still gives nothing.
    if (balance <= 0) return 0;
    return static_cast<long long>(std::floor(static_cast<double>(balance) * days / spent));
}

Text DaysLeftText(std::optional<long long> days) {
    if (!days) return Gbk("近30天无消费");
    return Gbk("按近30天用量，余额约可用 ") + FromNumber(*days) + Gbk(" 天");
}

std::vector<MonthUse> UsedMinutesByMonth(const std::vector<Reading>& readings) {
    std::vector<MonthUse> months;
    for (size_t i = 1; i < readings.size(); ++i) {
        const long long before = readings[i - 1].values.usedMinutes;
        const long long after = readings[i].values.usedMinutes;
        std::tm tm{};
        // The month is the local month of the later reading of each pair.
        localtime_r(&readings[i].time, &tm);
        const int year = tm.tm_year + 1900, month = tm.tm_mon + 1;
        // Searched from the back, so a month that comes round again adds to its existing entry.
        auto it = std::find_if(months.rbegin(), months.rend(), [&](const MonthUse& m) {
            return m.year == year && m.month == month;
        });
        MonthUse& use = it != months.rend() ? *it : months.emplace_back(MonthUse{year, month, 0});
        // A fall counts as a count begun again: going from 30 to 5 adds 5.
        use.minutes += after >= before ? after - before : after;
    }
    return months;
}

Text ReadingsCsv(const std::vector<Reading>& readings) {
    // The byte-order mark comes first, and each line ends in CR LF.
    Text out = "\xEF\xBB\xBF时间,余额(元),赠送通话时间(分钟),已用赠送时间(分钟),充值\r\n";
    for (const Reading& r : readings)
        out += LocalTimeText(r.time) + "," + FormatAmount(r.values.balanceFen) + "," +
               FromNumber(r.values.freeMinutes) + "," + FromNumber(r.values.usedMinutes) + "," +
               (r.topUp ? "是" : "") + "\r\n";
    return out;
}

bool WriteReadingsCsv(const Text& path, const std::vector<Reading>& readings) {
    // An empty path gives false without writing anything.
    return !path.empty() && ReplaceFile(path, ReadingsCsv(readings), Access::Shared);
}

} // namespace zv
