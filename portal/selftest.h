// The check of the portal's pages: whether every value, row, link and cell the client reads,
// and the operations send on, is still where the client looks for it. It reads the account page
// and the forwarding page, and sends nothing else.
#pragma once

#include "net/text.h"
#include "net/webrequest.h"

namespace zv {

struct PortalCheck {
    // Both pages arrived, neither was the sign-in page, and both converted: the findings are
    // about what they hold. Otherwise the one finding says why they could not be checked.
    bool read = false;
    RequestEnd mainEnd = RequestEnd::Completed;
    RequestEnd forwardingEnd = RequestEnd::Completed;
    // What the client can no longer find, one sentence each ("帐户页面中找不到“余额”"), in GBK;
    // none when all is found.
    TextList findings;
    // The pages as read, converted to GBK: the main page's body and the forwarding page.
    Text mainBody, forwardingPage;
};

// What the client can no longer find in the pages a refresh read: the eighteen values, the
// forwarding rows of the main page ("<td>1</td>" and the number's cell after it) against the
// forwarding page's delete links, each number's memo cell, and the options in force in the
// words the settings tab offers.
TextList CheckPages(const Text& mainBody, const Text& forwardingPage);

// Reads both pages (two GETs) and checks them.
PortalCheck CheckPortal(const Text& portalHost);

} // namespace zv
