/*
 * Checks each read account page for what the client can no longer find and tells the person once
 * for each distinct set of findings: by a notice whose actions open the check, or, where notices
 * cannot be shown or the notice's last callback runs, by keeping the text for TellUntold's message
 * box.
 */
#include "gui/main/portalwatch.h"

#include "portal/selftest.h"

#include <utility>

namespace zv {

PortalWatch::PortalWatch(Platform& platform, std::function<void()> openCheck)
    : platform_(platform), openCheck_(std::move(openCheck)) {}

Text PortalWatch::Message(const TextList& findings) {
    Text text = Gbk("门户的页面可能已经改变，客户端找不到：\n");
    for (const Text& f : findings)
        text += f + "\n";
    return text + Gbk("可在“程序 → 检查门户...”中查看并复制诊断信息。");
}

void PortalWatch::Check(const AccountOverview& overview) {
    if (!overview.read) return;
    const TextList findings = CheckPages(overview.mainBody, overview.forwardingPage);
    Text joined;
    for (const Text& f : findings)
        joined += f + "\n";
    // Told once; a page that reads whole again and then changes is told again.
    if (joined == told_) return;
    told_ = joined;
    untold_.clear();
    if (findings.empty()) return;
    const Text text = Message(findings);
    if (!platform_.CanNotify()) {
        untold_ = text;
        return;
    }
    platform_.Notify({Gbk("门户页面可能已改变"), text, Gbk("检查门户"), openCheck_, openCheck_,
                      [this, text] { untold_ = text; }});
}

void PortalWatch::TellUntold() {
    if (untold_.empty()) return;
    // The waiting text is cleared before the box opens, so it is shown once.
    const Text text = std::exchange(untold_, {});
    platform_.MessageBox(text, box::kOkButton | box::kExclamationIcon, Gbk("门户页面可能已改变"));
}

} // namespace zv
