#include "portal/balance.h"
#include "store/profile.h"
#include "store/settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <tuple>

using namespace zv;

namespace {

TEST(Amounts, TypedAndShownAmountsInFen) {
    struct Row {
        const char* text;
        std::optional<long long> typed, shown;
    };
    const auto none = std::nullopt;
    const Row rows[] = {
        {"5", 500, 500},
        {"10.5", 1050, 1050},
        {" 3.20 ", 320, 320},
        {"0", 0, 0},
        {"0.00", 0, 0},
        {"9999999.99", 999999999, 999999999},
        {"12345678", none, 1234567800}, // too large to be a threshold
        {"1.234", none, 123},           // a balance's third decimal is dropped
        {"-1.50", none, -150},
        {"abc", none, none},
        {"", none, none},
        {".5", none, none},
        {"5.", none, none},
        {"1e3", none, none},
        {"1,000", none, none},
        {"+5", none, none},
        {"5 5", none, none},
        {"\xa3\xb1\xa3\xb0", none, none}, // full-width digits
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ParseAmount(r.text), r.typed) << r.text;
        EXPECT_EQ(BalanceFen(r.text + Gbk(" 元")), r.shown) << r.text;
    }
    EXPECT_EQ(BalanceFen(Gbk("失败 元")), std::nullopt);
    EXPECT_EQ(BalanceFen(Gbk("未找到 元")), std::nullopt);
    EXPECT_EQ(BalanceFen(Gbk("元")), std::nullopt);
    EXPECT_EQ(ParseAmount(Gbk("5 元")), std::nullopt);
    EXPECT_EQ(FormatAmount(500), "5.00");
    EXPECT_EQ(FormatAmount(1050), "10.50");
    EXPECT_EQ(FormatAmount(7), "0.07");
    EXPECT_EQ(FormatAmount(-150), "-1.50");
}

TEST(LowBalanceThreshold, FiveYuanUnlessTheFileHoldsAnAmount) {
    char tmpl[] = "/tmp/zvthresholdXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    SetProgramDir(dir);
    EXPECT_EQ(LowBalanceThreshold(), 500) << "missing";
    const std::pair<const char*, long long> rows[] = {
        {"abc", 500}, {"", 500}, {"12.5", 1250}, {"0", 0}, {"0.00", 0}};
    for (const auto& [value, fen] : rows) {
        WriteProfileValue(Proc().settingsPath, keys::kLowBalance.section, keys::kLowBalance.key,
                          value);
        EXPECT_EQ(LowBalanceThreshold(), fen) << value;
    }
    WriteLowBalanceThreshold(1050);
    EXPECT_EQ(
        ReadProfileValue(Proc().settingsPath, keys::kLowBalance.section, keys::kLowBalance.key),
        "10.50");
    WriteLowBalanceThreshold(0);
    EXPECT_EQ(
        ReadProfileValue(Proc().settingsPath, keys::kLowBalance.section, keys::kLowBalance.key),
        "0");
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(LowBalanceWatch, TellsOncePerFallBelow) {
    struct Step {
        std::optional<long long> balance;
        long long threshold;
        bool low, fell;
    };
    const Step steps[] = {
        {12850, 500, false, false},
        {320, 500, true, true},            // falls below
        {320, 500, true, false},           // still below: told already
        {std::nullopt, 500, false, false}, // a failure text: not low, nothing changes
        {300, 500, true, false},           // so still the same fall
        {500, 500, false, false},          // at the threshold: not below
        {499, 500, true, true},            // a new fall
        {499, 0, false, false},            // the watch turned off
        {499, 500, true, true},            // and on again: below counts as a fall
        {499, 400, false, false},          // a lower threshold
        {499, 1000, true, true},           // a higher one
        {-100, 1000, true, false},
    };
    LowBalanceWatch watch;
    int i = 0;
    for (const Step& s : steps) {
        const auto r = watch.Observe(s.balance, s.threshold);
        EXPECT_EQ(r.low, s.low) << "step " << i;
        EXPECT_EQ(r.fell, s.fell) << "step " << i;
        ++i;
    }

    // The days the balance lasts, against 7 days, beside the amount's 5.00 元.
    struct DayStep {
        std::optional<long long> balance, daysLeft;
        long long thresholdDays;
        bool low, fell, byAmount;
    };
    const auto none = std::nullopt;
    const DayStep daySteps[] = {
        {12850, 30, 7, false, false, false},
        {12850, 6, 7, true, true, false},      // lasts less than a week: a fall
        {12850, none, 7, false, false, false}, // nothing spent: not low by days
        {12850, 7, 7, false, false, false},
        {400, 3, 7, true, true, true},     // below the amount as well: the amount tells
        {400, 3, 0, true, false, true},    // days off: the amount still holds it low
        {none, 3, 7, false, false, false}, // a failure text: not low, nothing changes
        {900, 8, 7, false, false, false},
    };
    LowBalanceWatch days;
    i = 0;
    for (const DayStep& s : daySteps) {
        const auto r = days.Observe(s.balance, 500, s.daysLeft, s.thresholdDays);
        EXPECT_EQ(std::make_tuple(r.low, r.fell, r.byAmount),
                  std::make_tuple(s.low, s.fell, s.byAmount))
            << "day step " << i;
        ++i;
    }
    EXPECT_EQ(LowBalanceWatch().Observe(100, 0, 1, 0).low, false) << "both off";
    EXPECT_EQ(LowBalanceWatch().Observe(100, 0, 1, 2).low, true) << "days alone";
    for (const auto& [typed, days] :
         std::vector<std::pair<const char*, std::optional<long long>>>{{"7", 7},
                                                                       {" 30 ", 30},
                                                                       {"0", 0},
                                                                       {"3650", 3650},
                                                                       {"3651", none},
                                                                       {"-1", none},
                                                                       {"1.5", none},
                                                                       {"", none},
                                                                       {"abc", none}})
        EXPECT_EQ(ParseDays(typed), days) << typed;
}

} // namespace
