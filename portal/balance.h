// Amounts in 元: the balance the account page shows, the amount a person types, and the
// watch that tells once each time the balance falls below a threshold.
#pragma once

#include "net/text.h"

#include <optional>
#include <string_view>

namespace zv {

// An amount as typed, in fen: digits, then optionally "." and one or two digits, blanks
// around allowed; at most seven digits before the point. Anything else: nothing.
std::optional<long long> ParseAmount(std::string_view typed);

// The balance as the overview gives it ("128.50 元"), in fen, decimals past the second
// dropped; nothing for a failure text or anything else that is not an amount.
std::optional<long long> BalanceFen(std::string_view shown);

// "5.00".
Text FormatAmount(long long fen);

// The threshold of config.ini in fen: 5.00 元 when the setting is missing or not an amount;
// 0 turns the watch off.
inline constexpr long long kDefaultLowBalance = 500;
long long LowBalanceThreshold();
bool WriteLowBalanceThreshold(long long fen);

// The days under which the client warns too, by what the balance will last: 0 (off) when the
// setting is missing or not a number of days.
inline constexpr long long kMaxLowDays = 3650;
long long LowDaysThreshold();
bool WriteLowDaysThreshold(long long days);
// Days as typed: digits only, blanks around allowed, at most kMaxLowDays. Anything else: nothing.
std::optional<long long> ParseDays(std::string_view typed);

// Below the threshold or not, and whether it has just fallen below: only a reading at or
// above the threshold (or with the watch off) lets the next fall count again. A reading
// that is not an amount is not low and leaves the watch as it was. A threshold of 0 (or
// less) turns the watch off. The days the balance will last, when known, are low below
// thresholdDays (0: never); the balance is low when either is.
class LowBalanceWatch {
  public:
    struct Reading {
        bool low = false;
        bool fell = false;
        bool byAmount = false; // low by the amount, not only by the days
    };
    Reading Observe(std::optional<long long> balanceFen, long long thresholdFen,
                    std::optional<long long> daysLeft = std::nullopt, long long thresholdDays = 0);
    bool low() const { return low_; }

  private:
    bool low_ = false;
};

} // namespace zv
