#include "gui/main/outcome.h"

namespace zv {

void TellOutcome(Platform& platform, TabHost& host, const PortalResult& result,
                 const OutcomeWords& w) {
    switch (result.verdict) {
    case Verdict::SignedOut:
        host.SignInLapsed();
        return;
    case Verdict::Accepted:
        platform.MessageBox(Gbk(w.done), w.doneStyle, Gbk(w.doneTitle));
        return;
    case Verdict::Unknown:
        if (w.unknown) {
            // A second try could do it twice: say that nobody knows, not that it failed.
            platform.MessageBox(Gbk(w.unknown), box::kOkButton | box::kExclamationIcon,
                                Gbk("结果未知"));
            return;
        }
        break;
    case Verdict::Refused:
        break;
    }
    platform.MessageBox(WithReason(Gbk(w.failed), result), w.failedStyle, Gbk(w.failedTitle));
}

} // namespace zv
