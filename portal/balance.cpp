/*
 * Converts amounts between text and fen (hundredths of a yuan), keeps the low-balance and low-days
 * thresholds in the settings, and tracks when the balance falls below them. ParseAmount and
 * BalanceFen share one digit parser and differ only in how many digits each side of the point may
 * have. LowBalanceWatch keeps one flag between calls, which lets it report a fall only once.
 */
#include "portal/balance.h"

#include "store/settings.h"

namespace zv {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits, then optionally "." and at least one digit: the whole in fen, decimals past the
// second dropped. maxDecimals limits what is accepted after the point.
std::optional<long long> Fen(std::string_view s, size_t maxWhole, size_t maxDecimals) {
    const size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    // "12." and ".5" are both refused: each side of a present point needs a digit.
    if (whole.empty() || whole.size() > maxWhole) return std::nullopt;
    if (point != std::string_view::npos && (decimals.empty() || decimals.size() > maxDecimals))
        return std::nullopt;
    long long fen = 0;
    for (char c : whole) {
        if (!IsDigit(c)) return std::nullopt;
        fen = fen * 10 + (c - '0');
    }
    for (char c : decimals)
        if (!IsDigit(c)) return std::nullopt;
    // With at most twelve whole digits the result stays below 10^14, well inside long long. For
    // example, "12.345" gives 1200 + 30 + 4 = 1234, and the 5 is dropped.
    fen *= 100;
    if (decimals.size() >= 1) fen += (decimals[0] - '0') * 10;
    if (decimals.size() >= 2) fen += decimals[1] - '0';
    return fen;
}

} // namespace

std::optional<long long> ParseAmount(std::string_view typed) {
    // Two decimals at most here, so "1.234" is refused rather than cut. No sign is accepted.
    return Fen(TrimBlanks(typed, " "), 7, 2);
}

std::optional<long long> BalanceFen(std::string_view shown) {
    static const Text yuan = Gbk("元");
    std::string_view s = TrimBlanks(shown, " ");
    if (s.size() >= yuan.size() && s.substr(s.size() - yuan.size()) == yuan)
        s = TrimBlanks(s.substr(0, s.size() - yuan.size()), " ");
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    const auto fen = Fen(s, 12, 12);
    if (!fen) return std::nullopt;
    return negative ? -*fen : *fen;
}

Text FormatAmount(long long fen) {
    // Balances and thresholds are far from the ends of the range.
    const long long a = fen < 0 ? -fen : fen;
    // The cents are padded to two digits: 1205 gives "12.05" and -350 gives "-3.50".
    return (fen < 0 ? "-" : "") + FromNumber(a / 100) + (a % 100 < 10 ? ".0" : ".") +
           FromNumber(a % 100);
}

long long LowBalanceThreshold() {
    const Text value = ReadSetting(keys::kLowBalance);
    // An empty or unreadable setting falls back to 500. A stored "0" parses to 0 and so turns the
    // watch off.
    return value.empty() ? kDefaultLowBalance : ParseAmount(value).value_or(kDefaultLowBalance);
}

bool WriteLowBalanceThreshold(long long fen) {
    // Zero or less is stored as "0". FormatAmount's two-decimal form is what ParseAmount reads
    // back.
    return WriteSetting(keys::kLowBalance, fen > 0 ? FormatAmount(fen) : "0");
}

long long LowDaysThreshold() {
    return ParseDays(ReadSetting(keys::kLowDays)).value_or(0);
}

bool WriteLowDaysThreshold(long long days) {
    return WriteSetting(keys::kLowDays, FromNumber(days > 0 ? days : 0));
}

std::optional<long long> ParseDays(std::string_view typed) {
    const std::string_view s = TrimBlanks(typed, " ");
    // Four characters cap the digits at 9999 before the kMaxLowDays check.
    if (s.empty() || s.size() > 4) return std::nullopt;
    long long days = 0;
    for (char c : s) {
        if (!IsDigit(c)) return std::nullopt;
        days = days * 10 + (c - '0');
    }
    if (days > kMaxLowDays) return std::nullopt;
    return days;
}

LowBalanceWatch::Reading LowBalanceWatch::Observe(std::optional<long long> balance,
                                                  long long threshold,
                                                  std::optional<long long> daysLeft,
                                                  long long thresholdDays) {
    if (threshold <= 0 && thresholdDays <= 0) {
        low_ = false;
        return {};
    }
    // Without a balance the days are not weighed either, and low_ stays as it was.
    if (!balance) return {};
    const bool wasLow = low_;
    const bool byAmount = threshold > 0 && *balance < threshold;
    low_ = byAmount || (thresholdDays > 0 && daysLeft && *daysLeft < thresholdDays);
    // With threshold 500, readings of 450 then 400 report fell only on the first. A reading of 600
    // clears low_, so a later 300 reports fell again.
    return {low_, low_ && !wasLow, byAmount};
}

} // namespace zv
