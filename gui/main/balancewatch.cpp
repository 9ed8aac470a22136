/*
 * Turns each balance reading into the label's colour and at most one telling per fall below the
 * thresholds. Check feeds LowBalanceWatch and then either posts a desktop notice or keeps the text
 * as untold. TellUntold shows that kept text in a message box after a sign-in. Recolour reuses the
 * last reading, so before any Check it reports not low.
 */
#include "gui/main/balancewatch.h"

#include "gui/base/qtext.h"
#include "portal/endpoints.h"
#include "store/settings.h"

namespace zv {

BalanceWatch::BalanceWatch(Platform& platform, std::function<void(bool)> colour,
                           std::function<void()> bringForward)
    : platform_(platform), colour_(std::move(colour)), bringForward_(std::move(bringForward)) {}

Text BalanceWatch::Message(const Text& balance, long long threshold) {
    return Gbk("当前余额 ") + balance + Gbk("，低于提醒金额 ") + FormatAmount(threshold) +
           Gbk(" 元。\n请及时充值：") + HttpAddress(SiteHost(), paths::kPay);
}

Text BalanceWatch::DaysMessage(long long daysLeft, long long thresholdDays) {
    return Gbk("按近30天用量，余额约可用 ") + FromNumber(daysLeft) + Gbk(" 天，少于 ") +
           FromNumber(thresholdDays) + Gbk(" 天。\n请及时充值：") +
           HttpAddress(SiteHost(), paths::kPay);
}

// The thresholds are read from the settings on every check, so a changed value takes effect at the
// next refresh; daysLeft is stored as given, so a reading without it turns off the days test in
// Recolour.
void BalanceWatch::Check(const Text& balance, std::optional<long long> daysLeft) {
    const long long threshold = LowBalanceThreshold(), days = LowDaysThreshold();
    lastBalance_ = BalanceFen(balance);
    lastDays_ = daysLeft;
    const LowBalanceWatch::Reading r = watch_.Observe(lastBalance_, threshold, daysLeft, days);
    colour_(r.low);
    // Once the watch no longer counts as low, a pending untold message is dropped: the fall it
    // speaks of is over.
    if (!watch_.low()) untold_ = false;
    // Told on the reading that fell below, or while an earlier fall is still untold; in that
    // second case the else branch replaces the kept text with the newest balance.
    if (r.low && (r.fell || untold_)) {
        const Text text =
            r.byAmount ? Message(balance, threshold) : DaysMessage(daysLeft.value_or(0), days);
        if (r.fell && platform_.CanNotify()) {
            Platform& platform = platform_;
            platform_.Notify(
                {Gbk("余额不足"), text, Gbk("充值"),
                 [&platform] { OpenInBrowser(platform, HttpAddress(SiteHost(), paths::kPay)); },
                 bringForward_,
                 // A service that could not show it after all: told at the sign-in.
                 [this, text] {
                     // Runs later, when the notice could not be shown; by then the balance may
                     // have recovered, and then nothing is kept for the sign-in.
                     if (!watch_.low()) return;
                     untold_ = true;
                     untoldText_ = text;
                 }});
        } else {
            untold_ = true;
            untoldText_ = text;
        }
    }
}

void BalanceWatch::Recolour() {
    const long long threshold = LowBalanceThreshold(), days = LowDaysThreshold();
    // The same two tests as the watch: a threshold of zero or less turns its test off, and with no
    // balance read yet the label is never red. E.g. threshold 1000 and balance 950 gives red.
    colour_(lastBalance_ && ((threshold > 0 && *lastBalance_ < threshold) ||
                             (days > 0 && lastDays_ && *lastDays_ < days)));
}

void BalanceWatch::TellUntold() {
    if (!untold_) return;
    untold_ = false;
    platform_.MessageBox(untoldText_, box::kOkButton | box::kExclamationIcon, Gbk("余额提醒"));
}

} // namespace zv
