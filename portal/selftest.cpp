/*
 * Checks that the portal's account page and forwarding page still hold what the client reads from
 * them. CheckPortal fetches both pages and converts them to GBK. Only when both arrived whole,
 * neither is the sign-in page, the main page has a body and both converted does it hand them to
 * CheckPages; otherwise one finding says why. CheckPages builds each sentence in UTF-8 and
 * converts it with Gbk. Each check is noted in the journal as a "self-test" operation.
 */
#include "portal/selftest.h"

#include "net/charset.h"
#include "net/scrape.h"
#include "portal/account.h"
#include "portal/endpoints.h"
#include "portal/forwardplan.h"
#include "portal/journal.h"
#include "portal/operations.h"

#include <algorithm>

namespace zv {

namespace {

// Page names stay in UTF-8 so they join a sentence before the whole of it goes through Gbk.
const Text kMainPage = "帐户页面";
const Text kForwardingPage = "转接号码页面";

Text Quoted(const Text& utf8) {
    return "“" + utf8 + "”";
}

Text Count(size_t n) {
    return FromNumber(static_cast<long long>(n));
}

// A value the page shows, as a finding quotes it: at most 40 bytes, cut at a character.
Text Excerpt(const Text& gbk) {
    if (gbk.size() <= 40) return gbk;
    size_t end = 0;
    while (end < gbk.size()) {
        const size_t step =
            IsLeadByte(static_cast<unsigned char>(gbk[end])) && end + 1 < gbk.size() ? 2 : 1;
        if (end + step > 40) break;
        end += step;
    }
    return gbk.substr(0, end) + "...";
}

bool Missing(const Text& value) {
    // Compared in GBK, as the values read from the page are.
    return value == Gbk("失败") || value == Gbk("未找到");
}

// A page that could not be read: why, in the words of the windows.
Text Unread(const Text& page, const WebReply& reply) {
    // With Unknown, FailureReason goes by reply.end alone. The reason is already GBK, so only the
    // prefix goes through Gbk; Abandoned and Cancelled add nothing.
    const Text reason = FailureReason({Verdict::Unknown, reply.end});
    return Gbk("无法读取" + page + "。") + reason;
}

} // namespace

TextList CheckPages(const Text& mainBody, const Text& forwardingPage) {
    TextList findings;
    // Only for all-UTF-8 sentences; one quoting a page value is pushed directly, because the
    // excerpt is already GBK.
    auto found = [&findings](const Text& utf8) { findings.push_back(Gbk(utf8)); };

    // The values, each by its markers.
    for (const OverviewField& f : OverviewFields()) {
        bool present = false;
        TextBetween(mainBody, f.left, f.right, &present);
        if (!present) found(kMainPage + "中找不到" + Quoted(f.name));
    }
    // The options in force, in words the settings tab offers: a word it lacks means the
    // portal's choices changed.
    for (const OptionField& option : OptionFields()) {
        if (!option.shown) continue;
        const auto field =
            std::find_if(OverviewFields().begin(), OverviewFields().end(),
                         [&](const OverviewField& f) { return f.value == option.shown; });
        bool present = false;
        // A field missing from the page was reported by the loop above.
        const Text value = TextBetween(mainBody, field->left, field->right, &present);
        if (!present) continue; // already told
        const bool offered =
            std::any_of(option.choices.begin(), option.choices.end(),
                        [&](const OptionChoice& c) { return Gbk(c.caption) == value; });
        if (!offered)
            findings.push_back(Gbk(kMainPage + "中" + Quoted(field->name) + "是“") +
                               Excerpt(value) + Gbk("”，设置中没有这一项"));
    }

    // The forwarding rows of the main page against the delete links of the forwarding page.
    const int count = CountForwardingNumbers(mainBody);
    const size_t rows = static_cast<size_t>(count);
    const size_t links = ReadForwardingIds(forwardingPage).size();
    // Missing rows count only up to four links. With 6 links and 4 rows nothing is reported; with
    // 3 links and 2 rows it is.
    if (rows < std::min<size_t>(links, 4)) {
        if (rows == 0)
            found(kMainPage + "中找不到转接号码（" + kForwardingPage + "列出 " + Count(links) +
                  " 个）");
        else
            found(kMainPage + "中只找到 " + Count(rows) + " 个转接号码，" + kForwardingPage +
                  "列出 " + Count(links) + " 个");
    }
    // There is no cap in this direction: any row beyond the link count is reported.
    if (links < rows) {
        if (links == 0)
            found(kForwardingPage + "中找不到转接号码的删除链接（" + kMainPage + "有 " +
                  Count(rows) + " 个转接号码）");
        else
            found(kForwardingPage + "中只找到 " + Count(links) + " 个删除链接，" + kMainPage +
                  "有 " + Count(rows) + " 个转接号码");
    }
    const TextList numbers = ReadForwardingNumbers(mainBody, count);
    for (size_t i = 0; i < numbers.size(); ++i) {
        const Text which = "第 " + Count(i + 1) + " 个转接号码";
        if (Missing(numbers[i])) {
            found(kMainPage + "中找不到" + which);
            continue;
        }
        bool memo = false;
        // Only whether the memo cell was found matters; the memo's text is dropped.
        ForwardingMemo(forwardingPage, numbers[i], &memo);
        if (!memo) found(kForwardingPage + "中找不到" + which + "的备注");
    }
    return findings;
}

PortalCheck CheckPortal(const Text& host) {
    // Both requests are always sent, even when the first one fails.
    const WebReply main = WebRequest(HttpAddress(host, paths::kMainPage));
    const WebReply forwarding = WebRequest(HttpAddress(host, paths::kForwardingPage));
    PortalCheck check;
    check.mainEnd = main.end;
    check.forwardingEnd = forwarding.end;
    bool body = false;
    const Text mainBody = PageBody(main.body, &body);
    // Only the main page's body is kept, but the forwarding page is kept whole.
    check.mainBody = BytesToText(PageToGbk(mainBody, "GB2312"));
    check.forwardingPage = BytesToText(PageToGbk(forwarding.body, "GB2312"));
    Verdict verdict = Verdict::Accepted;
    // Tested before completion, because a whole sign-in page would otherwise be read and reported
    // as dozens of missing values.
    if (IsSignInPage(main) || IsSignInPage(forwarding)) {
        check.findings.push_back(Gbk("门户要求重新登录，无法检查页面"));
        verdict = Verdict::SignedOut;
    } else if (!main.completed()) {
        check.findings.push_back(Unread(kMainPage, main));
    } else if (!forwarding.completed()) {
        check.findings.push_back(Unread(kForwardingPage, forwarding));
    } else if (!body) {
        check.findings.push_back(Gbk(kMainPage + "中找不到“<body>”"));
    } else if (check.mainBody.empty() && !mainBody.empty()) {
        check.findings.push_back(Gbk(kMainPage + "不是可以转换为 GB2312 的 UTF-8 文字"));
    } else if (check.forwardingPage.empty() && !forwarding.body.empty()) {
        check.findings.push_back(Gbk(kForwardingPage + "不是可以转换为 GB2312 的 UTF-8 文字"));
    } else {
        check.read = true;
        check.findings = CheckPages(check.mainBody, check.forwardingPage);
    }
    if (!check.read && verdict == Verdict::Accepted) verdict = Verdict::Unknown;
    // The request end noted is the forwarding page's once the main page completed, and the main
    // page's before that.
    const RequestEnd end = main.completed() ? forwarding.end : main.end;
    // A check with any finding is noted as Refused.
    NoteOperation("self-test", {check.findings.empty() ? verdict : Verdict::Refused, end});
    return check;
}

} // namespace zv
