#include "portal/balance.h"
#include "store/profile.h"
#include "store/settings.h"

#include <cstdlib>
#include <gtest/gtest.h>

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
}

} // namespace
