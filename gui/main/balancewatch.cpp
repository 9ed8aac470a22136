#include "gui/main/balancewatch.h"

#include "gui/base/qtext.h"
#include "portal/endpoints.h"
#include "store/settings.h"

namespace zv {

BalanceWatch::BalanceWatch(Platform& platform, QLabel* balanceLabel) : platform_(platform), label_(balanceLabel) {}

Text BalanceWatch::Message(const Text& balance, long long threshold) {
    return Gbk("当前余额 ") + balance + Gbk("，低于提醒金额 ") + FormatAmount(threshold) + Gbk(" 元。\n请及时充值：") +
           HttpAddress(SiteHost(), paths::kPay);
}

void BalanceWatch::Check(const Text& balance) {
    const long long threshold = LowBalanceThreshold();
    const LowBalanceWatch::Reading r = watch_.Observe(BalanceFen(balance), threshold);
    Colour(r.low);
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
    if (!label_) return;
    const long long threshold = LowBalanceThreshold();
    const auto balance = BalanceFen(FromQ(label_->text()));
    Colour(threshold > 0 && balance && *balance < threshold);
}

void BalanceWatch::TellUntold() {
    if (!untold_) return;
    untold_ = false;
    platform_.MessageBox(untoldText_, box::kOkButton | box::kExclamationIcon, Gbk("余额提醒"));
}

void BalanceWatch::Colour(bool low) {
    if (!label_) return;
    if (low) {
        QPalette p;
        p.setColor(QPalette::WindowText, LowColour());
        label_->setPalette(p);
    } else {
        // A palette that sets nothing: the label takes its parent's again.
        label_->setPalette(QPalette());
    }
}

} // namespace zv
