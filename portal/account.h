// Sign-in and the account overview: the requests and the reading of their pages.
#pragma once

#include "net/text.h"
#include "net/webrequest.h"
#include "portal/result.h"

#include <array>
#include <vector>

namespace zv {

// The login body; each value as typed but for the bytes the form encoding reserves.
Text LoginBody(const Text& user, const Text& password, const Text& captcha);

// True when the portal's reply holds the success marker inside its body (GB2312 view).
bool IsSignedInReply(const Bytes& reply);

// Posts the login; accepted on success. The sign-in then lives in the cookie store.
PortalResult PostLogin(const Text& portalHost, const Text& user, const Text& password,
                       const Text& captcha);

// The captcha image, with the default headers, or in the plain HTTP/1.0 shape.
Bytes FetchCaptcha(const Text& portalHost);
Bytes FetchCaptchaPlain(const Text& portalHost);

struct ForwardingNumber {
    Text number;
    Text memo; // as the user wrote it: the page's character references decoded
    Text id;   // the portal's record id; empty when the forwarding page lists fewer ids
};

// The account as the portal's two pages show it. Each value is the text between its markers
// with its suffix, or a failure text ("失败", "未找到") when a marker is missing.
struct AccountOverview {
    // False when the main page's body did not arrive or did not convert: nothing below is
    // set, and what the windows show stays as it was.
    bool read = false;
    // The main page was the portal's sign-in page: the sign-in lapsed (and read is false).
    bool signedOut = false;
    RequestEnd mainPageEnd = RequestEnd::Completed;
    RequestEnd forwardingPageEnd = RequestEnd::Completed;

    Text customerId, serviceNumber, balance, customerName, userType, freeMinutes, idCard,
        customerPhone, usedMinutes, company, registeredOn;
    // The service settings in force.
    Text transferType, callerDisplay, transferFlag, outboundFlag, ringbackMode, ringToneType,
        answerMode;
    // In page order, at most four.
    std::vector<ForwardingNumber> forwardingNumbers;
    // The pages as read, converted to GBK: the main page's body and the forwarding page.
    Text mainBody, forwardingPage;
};

// The eighteen values in their order, with their markers and suffixes.
struct OverviewField {
    Text AccountOverview::*value;
    Text left, right, suffix;
    const char* name; // what the value is, in the account tab's words (UTF-8)
};
const std::array<OverviewField, 18>& OverviewFields();

// Fetches both pages and reads them.
AccountOverview ReadAccountOverview(const Text& portalHost);
// How the reading went, as an operation's result: Accepted when the main page was read.
PortalResult ResultOf(const AccountOverview& overview);
// Reads the converted main-page body and forwarding page (GBK). An empty body reads nothing.
AccountOverview ParseAccountOverview(const Text& mainBody, const Text& forwardingPage);

// The pieces of the reading, each by its markers.
int CountForwardingNumbers(const Text& mainBody);
TextList ReadForwardingNumbers(const Text& mainBody, int count);
TextList ReadForwardingIds(const Text& forwardingPage);
// The memo cell after the number's cell with its character references decoded, or empty
// when it cannot be isolated (found, when given, tells which).
Text ForwardingMemo(const Text& forwardingPage, const Text& number, bool* found = nullptr);

} // namespace zv
