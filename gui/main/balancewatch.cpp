#include "gui/main/balancewatch.h"

#include "gui/base/qtext.h"
#include "portal/endpoints.h"
#include "store/settings.h"

namespace zv {

BalanceWatch::BalanceWatch(Platform& platform, std::function<void(bool)> colour)
    : platform_(platform), colour_(std::move(colour)) {}

Text BalanceWatch::Message(const Text& balance, long long threshold) {
    return Gbk("当前余额 ") + balance + Gbk("，低于提醒金额 ") + FormatAmount(threshold) +
           Gbk(" 元。\n请及时充值：") + HttpAddress(SiteHost(), paths::kPay);
}

void BalanceWatch::Check(const Text& balance) {
    const long long threshold = LowBalanceThreshold();
    lastBalance_ = BalanceFen(balance);
    const LowBalanceWatch::Reading r = watch_.Observe(lastBalance_, threshold);
    colour_(r.low);
    if (!watch_.low()) untold_ = false;
    if (r.low && (r.fell || untold_)) {
        const Text text = Message(balance, threshold);
        if (r.fell && platform_.TrayAvailable()) {
            platform_.Notify(Gbk("余额不足"), text);
        } else {
            untold_ = true;
            untoldText_ = text;
        }
    }
}

void BalanceWatch::Recolour() {
    const long long threshold = LowBalanceThreshold();
    colour_(threshold > 0 && lastBalance_ && *lastBalance_ < threshold);
}

void BalanceWatch::TellUntold() {
    if (!untold_) return;
    untold_ = false;
    platform_.MessageBox(untoldText_, box::kOkButton | box::kExclamationIcon, Gbk("余额提醒"));
}

} // namespace zv
