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
void WriteLowBalanceThreshold(long long fen);

// Below the threshold or not, and whether it has just fallen below: only a reading at or
// above the threshold (or with the watch off) lets the next fall count again. A reading
// that is not an amount is not low and leaves the watch as it was. A threshold of 0 (or
// less) turns the watch off.
class LowBalanceWatch {
  public:
    struct Reading {
        bool low = false;
        bool fell = false;
    };
    Reading Observe(std::optional<long long> balanceFen, long long thresholdFen);
    bool low() const { return low_; }

  private:
    bool low_ = false;
};

} // namespace zv
