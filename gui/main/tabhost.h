// What the tabs ask of the window that holds them. The main window is the one host; a test
// gives a tab a fake one.
#pragma once

#include "net/text.h"
#include "portal/operations.h"
#include "portal/remote.h"
#include "portal/result.h"

class QWidget;

namespace zv {

class TabHost {
  public:
    virtual ~TabHost() = default;
    // The customer id the operations send: what the account tab shows.
    virtual Text CustomerId() const = 0;
    // Reads the account again; accepted when the account page was read. Tells nothing.
    virtual PortalResult RefreshAccountOverview() = 0;
    // Says that a refresh could not read the account page, or starts the new sign-in when the
    // portal answered with its sign-in page.
    virtual void TellRefresh(const PortalResult& refreshed) = 0;
    // The portal answered with its sign-in page: the sign-in lapsed.
    virtual void SignInLapsed() = 0;
    virtual void ShowPhoneBook() = 0;
    virtual void ShowHistory() = 0;
    // A call to callee was sent (or cancelled before it went out: kDeclined), and went into the
    // call history (recorded) or could not be written there.
    virtual void CallPlaced(const Text& callee, DialOutcome outcome, bool recorded) = 0;
    // A "确认拨打？" was answered: a number handed over meanwhile may be asked about now.
    virtual void DialQuestionClosed() = 0;
    // The person changes the forwarding numbers here (an add, a move, a removal, an edit): what
    // the refresh after it finds changed was not changed elsewhere.
    virtual void ForwardingEdited() = 0;
    // The person sent the forwarding options, with this outcome.
    virtual void OptionsSent(const ForwardingOptions& options, const PortalResult& result) = 0;
    // The window the tabs' own windows belong to.
    virtual QWidget* HostWindow() = 0;
};

} // namespace zv
