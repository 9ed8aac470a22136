/*
 * Signs in to the portal and reads the account from two of its pages. PostLogin sends the form
 * LoginBody builds and judges the reply by the account page's marker text. ReadAccountOverview
 * fetches the main and forwarding pages, converts them to GBK and hands them to
 * ParseAccountOverview. That parser reads each value by the marker pairs of OverviewFields, and
 * the forwarding numbers by their numbered cells. Both operations are recorded through
 * NoteOperation.
 */
#include "portal/account.h"

#include "net/charset.h"
#include "net/scrape.h"
#include "net/webrequest.h"
#include "portal/endpoints.h"
#include "portal/journal.h"

namespace zv {

Text LoginBody(const Text& user, const Text& password, const Text& captcha) {
    return FormBody({{"j_username", FormValue(user)},
                     {"j_password", FormValue(password)},
                     {"j_captcha_response", FormValue(captcha)}});
}

bool IsSignedInReply(const Bytes& reply) {
    // The bytes are wrapped as a reply that arrived whole, so only the body's marker can decide.
    return JudgeReply({reply, RequestEnd::Completed}, ReplyPart::Body, "GB2312", "帐户资料管理")
        .accepted();
}

PortalResult PostLogin(const Text& host, const Text& user, const Text& password,
                       const Text& captcha) {
    const WebReply reply =
        WebRequest(HttpAddress(host, paths::kLogin), "POST", LoginBody(user, password, captcha));
    PortalResult result = JudgeReply(reply, ReplyPart::Body, "GB2312", "帐户资料管理");
    // A refused sign-in answers with the sign-in page again: that is its refusal, not a lapse.
    if (result.verdict == Verdict::SignedOut) result.verdict = Verdict::Refused;
    return NoteOperation("login", result);
}

Bytes FetchCaptcha(const Text& host) {
    // Only the body is passed on. A cut or stalled reply yields the bytes that arrived, while the
    // other failed ends yield an empty body, so the caller cannot tell how the request went.
    return WebRequest(HttpAddress(host, paths::kCaptcha)).body;
}

Bytes FetchCaptchaPlain(const Text& host) {
    WebRequestOptions o;
    // HTTP/1.0 GET whose only header of its own is Accept.
    o.shape = RequestShape::Plain10;
    return WebRequest(HttpAddress(host, paths::kCaptcha), o).body;
}

const std::array<OverviewField, 18>& OverviewFields() {
    // Built once, on the first call, and shared by every later call.
    static const std::array<OverviewField, 18> fields = [] {
        const Text tail = "<td class=\"reg_info_input\" valign=\"top\">";
        // A label marker is the GBK label, ":</td>", CRLF, the given number of tabs and the
        // opening input cell. For example, row("身份证", 8) must match the page's indentation byte
        // for byte, or that value is not found.
        auto row = [&tail](const char* text, int tabs) {
            return Gbk(text) + ":</td>\r\n" + Text(static_cast<size_t>(tabs), '\t') + tail;
        };
        // The minute values end at "&nbsp" and get this unit back with a space. The balance
        // likewise drops "元</span>" and gets " 元".
        const Text minutes = Gbk(" 分钟");
        using O = AccountOverview;
        return std::array<OverviewField, 18>{{
            {&O::customerId, "method=show&id=", "\">", "", "用户ID"},
            {&O::serviceNumber, Gbk("Zorvane号码:<span>"), "</span>", "", "用户号码"},
            {&O::balance, "<span class=\"reg_info_input\">", Gbk("元</span>"), Gbk(" 元"), "余额"},
            {&O::customerName, Gbk("欢迎访问:<span>"), "</span>", "", "客户名称"},
            {&O::userType, row("用户类型", 8), "</td>", "", "用户类型"},
            {&O::freeMinutes, row("赠送通话时间", 9), "&nbsp", minutes, "赠送通话时间"},
            {&O::idCard, "<td class=\"reg_info_name\" valign=\"top\">" + row("身份证", 8), "</td>",
             "", "身份证"},
            {&O::customerPhone, row("客户电话", 8), "</td>", "", "客户电话"},
            {&O::usedMinutes, row("已用赠送时间", 9), "&nbsp", minutes, "已用赠送时间"},
            {&O::company, row("客户单位", 8), "</td>", "", "客户单位"},
            {&O::registeredOn, row("注册时间", 8), "</td>", "", "注册时间"},
            {&O::transferType, row("转接类型", 9), "</td>", "", "转接类型"},
            {&O::callerDisplay, row("呼转显示主叫方式", 9), "</td>", "", "呼转显示主叫方式"},
            {&O::transferFlag, row("呼转标志", 9), "</td>", "", "呼转标志"},
            {&O::outboundFlag, row("外呼标志", 9), "</td>", "", "外呼标志"},
            {&O::ringbackMode, row("来电回铃音模式", 9), "</td>", "", "来电回铃音模式"},
            {&O::ringToneType, row("Zorvane彩铃类型", 9), "</td>", "", "Zorvane彩铃类型"},
            {&O::answerMode, row("接听方式", 9), "</td>", "", "接听方式"},
        }};
    }();
    return fields;
}

AccountOverview ParseAccountOverview(const Text& mainBody, const Text& forwardingPage) {
    AccountOverview o;
    if (mainBody.empty()) return o;
    o.read = true;
    o.mainBody = mainBody;
    o.forwardingPage = forwardingPage;
    for (const OverviewField& f : OverviewFields())
        o.*f.value = TextBetween(mainBody, f.left, f.right) + f.suffix;
    const TextList numbers = ReadForwardingNumbers(mainBody, CountForwardingNumbers(mainBody));
    const TextList ids = ReadForwardingIds(forwardingPage);
    // Ids are paired with numbers by position; a number past the last id gets an empty id.
    for (size_t i = 0; i < numbers.size(); ++i)
        o.forwardingNumbers.push_back({numbers[i], ForwardingMemo(forwardingPage, numbers[i]),
                                       i < ids.size() ? ids[i] : Text()});
    return o;
}

AccountOverview ReadAccountOverview(const Text& host) {
    const WebReply main = WebRequest(HttpAddress(host, paths::kMainPage));
    // Both pages are fetched in this order even when the first failed, and both ends are recorded
    // below in every case.
    const WebReply forwarding = WebRequest(HttpAddress(host, paths::kForwardingPage));
    AccountOverview o;
    // The sign-in page reads as an account whose every value is missing; it shows nothing.
    if (IsSignInPage(main))
        o.signedOut = true;
    else
        o = ParseAccountOverview(BytesToText(PageToGbk(PageBody(main.body), "GB2312")),
                                 BytesToText(PageToGbk(forwarding.body, "GB2312")));
    o.mainPageEnd = main.end;
    o.forwardingPageEnd = forwarding.end;
    NoteOperation("overview", ResultOf(o));
    return o;
}

PortalResult ResultOf(const AccountOverview& o) {
    if (o.read) return {Verdict::Accepted, o.mainPageEnd};
    if (o.signedOut) return {Verdict::SignedOut, o.mainPageEnd};
    // A main page that arrived whole but could not be read is a damaged one.
    return {VerdictOf(o.mainPageEnd, false, false), o.mainPageEnd};
}

int CountForwardingNumbers(const Text& mainBody) {
    int count = 0;
    // Counts consecutive numbered cells from 1 and stops at the first missing one. Cells 1, 2 and
    // 3 give 3, but a page lacking cell 2 gives 1 even if cell 3 exists.
    while (count < 4 && Find(mainBody, "<td>" + FromNumber(count + 1) + "</td>", 1) > 0)
        ++count;
    return count;
}

TextList ReadForwardingNumbers(const Text& mainBody, int count) {
    TextList out;
    for (int i = 1; i <= count; ++i) {
        const Text cell = "<td>" + FromNumber(i) + "</td>";
        // The gap is whatever lies between the numbered cell and the next "<td>", for example
        // "\r\n\t". Including it puts the number as the content of the very next cell.
        const Text gap = TextBetween(mainBody, cell, "<td>");
        out.push_back(TextBetween(mainBody, cell + gap + "<td>", "</td>"));
    }
    return out;
}

TextList ReadForwardingIds(const Text& forwardPage) {
    return SplitFirstColumns(forwardPage,
                             "<a href=\"/views/phoneno.mvc?method=removeAll&id=", "\"");
}

Text ForwardingMemo(const Text& forwardPage, const Text& number, bool* found) {
    // The page lists each number in its own cell followed by the memo cell, with no other
    // cell between them.
    const TextList rows = SplitFirstColumns(forwardPage, "<td>" + number + "</td>", "&nbsp;</td>");
    // Only the first row for the number is used when the number appears more than once.
    const Text row = rows.empty() ? Text() : rows[0];
    const TextList pieces = Split(row, "<td>");
    // An empty memo leaves the row ending in its cell's "<td>", a piece the split drops.
    const bool empty = pieces.size() <= 1 && row.size() >= 4 && row.ends_with("<td>");
    // Exactly two pieces are the leading gap and the memo. More pieces mean another cell came
    // between, so the memo is reported as not found.
    if (found) *found = pieces.size() == 2 || empty;
    // The page escapes the memo; what the user wrote is what the references stand for.
    return pieces.size() == 2 ? DecodeCharacterReferences(pieces[1]) : Text();
}

} // namespace zv
