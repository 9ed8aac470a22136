/*
 * Judges what a portal reply says about an operation and words the reason for a failure.
 * JudgeReply takes the reply's body or the whole reply, converts it to the page charset and looks
 * for the success marker there. A reply without the marker that is the sign-in page is SignedOut;
 * VerdictOf settles every other reply from how the request ended, whether the text converted and
 * whether it was sent. FailureReason first looks at how the request ended and only then at the
 * verdict, and WithReason adds its line under a message.
 */
#include "portal/result.h"

#include "net/charset.h"
#include "net/scrape.h"

namespace zv {

Text PageBody(const Bytes& page, bool* found) {
    // found reports whether both body markers were there.
    return TextBetweenBytes(BytesToText(page), "<body>", "</body>", found);
}

const char* VerdictName(Verdict v) {
    switch (v) {
    case Verdict::Accepted:
        return "accepted";
    case Verdict::Refused:
        return "refused";
    case Verdict::Unknown:
        return "unknown";
    case Verdict::SignedOut:
        // SignedOut leaves the switch, so the return after it covers that case and any value
        // outside the enum.
        break;
    }
    return "signed out";
}

Verdict VerdictOf(RequestEnd end, bool readable, bool holdsMarker, bool sent) {
    // The marker outranks how the request ended, so a timed-out reply that holds it is still
    // Accepted.
    if (holdsMarker) return Verdict::Accepted;
    if (end == RequestEnd::Unreachable || (end == RequestEnd::Completed && readable) ||
        (end == RequestEnd::Cancelled && !sent))
        return Verdict::Refused;
    return Verdict::Unknown;
}

bool IsSignInPage(const WebReply& reply) {
    // Searched in the bytes as they came (UTF-8): the form's field names are ASCII, and a page
    // that does not convert is still the sign-in page.
    const Bytes& b = reply.body;
    // A page containing "帐户资料管理" never counts as the sign-in page, even when it holds both field
    // names.
    return reply.completed() && b.find("帐户资料管理") == Bytes::npos &&
           b.find("j_username") != Bytes::npos && b.find("j_password") != Bytes::npos;
}

Text FailureReason(const PortalResult& r) {
    // Returning before the end is looked at gives a marker-bearing reply that was cut short no
    // reason line.
    if (r.verdict == Verdict::Accepted) return {};
    switch (r.end) {
    case RequestEnd::Unreachable:
        return Gbk("原因：无法连接到服务器");
    case RequestEnd::TimedOut:
        return Gbk("原因：服务器响应超时");
    case RequestEnd::Cut:
    case RequestEnd::TooLarge:
        return Gbk("原因：服务器返回的页面不完整或已损坏");
    case RequestEnd::Abandoned:
    case RequestEnd::Cancelled:
        return {};
    case RequestEnd::Completed:
        break;
    }
    // Only a completed request gets here; a completed reply that did not convert is Unknown and
    // gets the damaged-page line.
    switch (r.verdict) {
    case Verdict::Refused:
        return Gbk("原因：服务器拒绝了该操作");
    case Verdict::SignedOut:
        return Gbk("原因：登录已超时");
    default:
        return Gbk("原因：服务器返回的页面不完整或已损坏");
    }
}

Text WithReason(const Text& message, const PortalResult& r) {
    const Text reason = FailureReason(r);
    return reason.empty() ? message : message + "\n" + reason;
}

PortalResult JudgeReply(const WebReply& reply, ReplyPart part, const char* toSet,
                        const char* marker) {
    // Starts true, so a Whole reply, which never looks for body markers, counts as found.
    bool found = true;
    const Text text =
        part == ReplyPart::Body ? PageBody(reply.body, &found) : BytesToText(reply.body);
    // A page without a body is a page all the same; only text that does not convert is damaged.
    const Text converted = found ? BytesToText(PageToGbk(text, toSet)) : Text();
    // A page with no body or an empty one is readable; non-empty text that converts to nothing is
    // not, so a completed request becomes Unknown instead of Refused.
    const bool readable = !found || text.empty() || !converted.empty();
    const bool holds = Find(converted, Gbk(marker), 1) > 0;
    // Looked for only without the marker, so a reply holding it stays Accepted.
    if (!holds && IsSignInPage(reply)) return {Verdict::SignedOut, reply.end};
    return {VerdictOf(reply.end, readable, holds, reply.sent), reply.end};
}

} // namespace zv
