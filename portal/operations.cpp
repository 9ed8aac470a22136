/*
 * Builds the portal's form bodies for a call, the forwarding numbers, the forwarding options, a
 * blacklist range and a password change, sends each as a POST to a path on the host, and judges
 * the reply. Calls, options, blacklist and password replies are searched for a fixed success
 * marker through JudgeReply. Forwarding-number replies hold no marker and are judged by Ended.
 * Every operation passes its result through NoteOperation under a short kind name, so the journal
 * holds it before the caller sees it. The body builders are public on their own, apart from the
 * senders.
 */
#include "portal/operations.h"

#include "net/charset.h"
#include "net/scrape.h"
#include "net/webrequest.h"
#include "portal/account.h"
#include "portal/endpoints.h"
#include "portal/journal.h"

namespace zv {

namespace {
// Every operation sends through this one POST; the reply carries both how the request ended and
// what came back, and the judging helpers below read both.
WebReply Post(const Text& host, const char* path, const Text& body) {
    return WebRequest(HttpAddress(host, path), "POST", body);
}

// A reply without a marker: only how its request ended tells anything.
PortalResult Ended(const WebReply& reply) {
    // The sign-in page is looked for first, so a lapsed session reads as SignedOut whatever the
    // end of the request was.
    if (IsSignInPage(reply)) return {Verdict::SignedOut, reply.end};
    // With no marker to search for, VerdictOf gets only the request's end and reply.sent; the two
    // fixed flags are the same for all four forwarding operations.
    return {VerdictOf(reply.end, true, false, reply.sent), reply.end};
}

// Operation replies are searched in the ANSI code page.
PortalResult JudgedBody(const WebReply& reply, const char* marker) {
    // Only the call placement searches the body alone; options, blacklist and password replies go
    // through JudgedReply and are searched as a whole.
    return JudgeReply(reply, ReplyPart::Body, "char", marker);
}
PortalResult JudgedReply(const WebReply& reply, const char* marker) {
    return JudgeReply(reply, ReplyPart::Whole, "char", marker);
}
} // namespace

// The portal's field names are used as they stand: caller goes in compere and callee in joins,
// each through FormValue.
Text CallBody(const Text& customerId, const Text& caller, const Text& callee) {
    return FormBody({{"customerId", FormValue(customerId)},
                     {"compere", FormValue(caller)},
                     {"joins", FormValue(callee)}});
}

// The body is built before the post is sent; the journal notes only the kind "call" with the end
// and verdict, never the numbers.
PortalResult PlaceCallRequest(const Text& host, const Text& customerId, const Text& caller,
                              const Text& callee) {
    return NoteOperation(
        "call", JudgedBody(Post(host, paths::kConference, CallBody(customerId, caller, callee)),
                           "请等待电话接通"));
}

// The result goes into a body directly, not through FormValue, as the memo fields below show.
Text EncodeMemo(const Text& memo) {
    return PercentEncodeAll(GbkToUtf8(memo));
}

// The same three fields as UpdateForwardingNumber, except that id is sent empty; the two otherwise
// differ only in path.
PortalResult AddForwardingNumber(const Text& host, const Text& number, const Text& memo) {
    return NoteOperation(
        "forward-add",
        Ended(Post(
            host, paths::kForwardSave,
            FormBody({{"id", ""}, {"phoneno", FormValue(number)}, {"memo", EncodeMemo(memo)}}))));
}

PortalResult UpdateForwardingNumber(const Text& host, const Text& id, const Text& number,
                                    const Text& memo) {
    return NoteOperation("forward-update", Ended(Post(host, paths::kForwardUpdate,
                                                      FormBody({{"id", FormValue(id)},
                                                                {"phoneno", FormValue(number)},
                                                                {"memo", EncodeMemo(memo)}}))));
}

// toTop sends the action "top" and false sends "up"; no other action is ever sent.
PortalResult MoveForwardingNumber(const Text& host, const Text& id, bool toTop) {
    return NoteOperation(
        "forward-move",
        Ended(Post(host, paths::kForwardOrder,
                   FormBody({{"id", FormValue(id)}, {"action", toTop ? "top" : "up"}}))));
}

PortalResult RemoveForwardingNumber(const Text& host, const Text& id) {
    return NoteOperation("forward-remove", Ended(Post(host, paths::kForwardRemove,
                                                      FormBody({{"id", FormValue(id)}}))));
}

// Seven fields in the order of the struct, each int as its decimal text, so a list with nothing
// selected goes as "-1".
Text OptionsBody(const Text& id, const ForwardingOptions& o) {
    return FormBody({{"id", FormValue(id)},
                     {"transType", FromNumber(o.transType)},
                     {"transCallerType", FromNumber(o.transCallerType)},
                     {"ringType", FromNumber(o.ringType)},
                     {"ringMode", FromNumber(o.ringMode)},
                     {"forbidFlag", FromNumber(o.forbidFlag)},
                     {"isMsg", FromNumber(o.isMsg)},
                     {"ringId", FromNumber(o.ringId)}});
}

// Options count as accepted only when the marker is found somewhere in the whole reply.
PortalResult SubmitOptions(const Text& host, const Text& id, const ForwardingOptions& o) {
    return NoteOperation("options", JudgedReply(Post(host, paths::kSetting, OptionsBody(id, o)),
                                                "设置基本参数成功"));
}

// id is sent with the literal value "id" and ringId as "1" for every range; type goes as decimal,
// start and end through FormValue, the memo through EncodeMemo.
Text BlacklistBody(int type, const Text& start, const Text& end, const Text& memo) {
    return FormBody({{"id", "id"},
                     {"type", FromNumber(type)},
                     {"starttele", FormValue(start)},
                     {"endtele", FormValue(end)},
                     {"ringId", "1"},
                     {"memo", EncodeMemo(memo)}});
}

PortalResult AddBlacklistRange(const Text& host, int type, const Text& start, const Text& end,
                               const Text& memo) {
    return NoteOperation("blacklist", JudgedReply(Post(host, paths::kBlacklistSave,
                                                       BlacklistBody(type, start, end, memo)),
                                                  "新增对象成功"));
}

// The confirmation is sent as a field of its own and is not compared with newPassword here; the
// portal's reply decides.
Text PasswordBody(const Text& id, const Text& oldPassword, const Text& newPassword,
                  const Text& confirmation) {
    return FormBody({{"id", FormValue(id)},
                     {"oldPassword", FormValue(oldPassword)},
                     {"newPassword", FormValue(newPassword)},
                     {"renewPassword", FormValue(confirmation)}});
}

// Only the kind "password", the time, the end and the verdict reach the journal; none of the
// passwords are kept there.
PortalResult ChangePassword(const Text& host, const Text& id, const Text& oldPassword,
                            const Text& newPassword, const Text& confirmation) {
    return NoteOperation("password",
                         JudgedReply(Post(host, paths::kChangePassword,
                                          PasswordBody(id, oldPassword, newPassword, confirmation)),
                                     "修改密码成功"));
}

} // namespace zv
