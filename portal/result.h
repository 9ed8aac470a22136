// What a reply tells of a portal operation: the verdict on it and how its request ended.
#pragma once

#include "net/text.h"
#include "net/webrequest.h"

namespace zv {

// What a reply tells of an operation. Accepted: it holds the portal's success marker.
// Refused: the portal was never reached, or it answered a whole, readable reply without the
// marker. Unknown: the request went out but the reply arrived damaged (cut short, no HTTP
// reply, too large, stalled, not convertible), so the portal may well have done what was
// asked. SignedOut: the portal answered with its sign-in page instead, so the sign-in has
// lapsed and nothing was done. A request the person cancelled (RequestEnd::Cancelled) is
// Unknown once it was sent whole and Refused before that: the portal saw nothing of it.
// Where sent is not known it counts as sent, which never claims less than may have happened.
enum class Verdict { Accepted, Refused, Unknown, SignedOut };
const char* VerdictName(Verdict verdict); // "accepted", "refused", "unknown", "signed out"
Verdict VerdictOf(RequestEnd end, bool readable, bool holdsMarker, bool sent = true);

// How an operation on the portal ended: the verdict on its reply, and how the request ended.
struct PortalResult {
    Verdict verdict = Verdict::Refused;
    RequestEnd end = RequestEnd::Completed;
    bool accepted() const { return verdict == Verdict::Accepted; }
};

// The portal answers every request of a session whose sign-in lapsed with its sign-in page: a
// whole page that carries the sign-in form and lacks "帐户资料管理".
bool IsSignInPage(const WebReply& reply);

// The line that goes under a failure message to say which kind of failure it was: the portal
// could not be reached, did not answer in time, answered with a damaged page, or answered and
// refused. Empty for a success, for a request given up because the program ends and for one
// the person cancelled: the window tells of a cancel in its own words, if at all.
Text FailureReason(const PortalResult& result);
// The message with that line under it.
Text WithReason(const Text& message, const PortalResult& result);

// The body of a page as it arrived, in UTF-8 (the text between "<body>" and "</body>", or a
// failure text).
Text PageBody(const Bytes& page, bool* found = nullptr);

// Judges a reply by the portal's success marker (a UTF-8 literal), searched in the reply's
// body (the text between "<body>" and "</body>") or in the whole reply, after converting it
// from UTF-8 to toSet ("GB2312" or "char") as PageToGbk does: a character GBK lacks does not
// hide the marker. The sign-in page in its place is SignedOut.
enum class ReplyPart { Body, Whole };
PortalResult JudgeReply(const WebReply& reply, ReplyPart part, const char* toSet,
                        const char* markerUtf8);

} // namespace zv
