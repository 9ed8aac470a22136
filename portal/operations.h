// The portal operations of the three tabs: each builds its body, sends it and judges the reply.
#pragma once

#include "net/text.h"
#include "portal/account.h"
#include "portal/result.h"

#include <utility>
#include <vector>

namespace zv {

// Call placement: accepted when the portal answers that the call is being set up.
Text CallBody(const Text& customerId, const Text& caller, const Text& callee);
PortalResult PlaceCallRequest(const Text& portalHost, const Text& customerId, const Text& caller,
                              const Text& callee);

// A memo as the portal takes it: GBK to UTF-8, then every byte percent-encoded.
Text EncodeMemo(const Text& memo);

// Forwarding numbers. Their replies hold no marker: only how the request ended is judged, so
// the verdict is Refused when the portal answered or was never reached, and Unknown when the
// request went out and no whole reply came back; the list read afresh tells the rest.
PortalResult AddForwardingNumber(const Text& host, const Text& number, const Text& memo);
PortalResult UpdateForwardingNumber(const Text& host, const Text& id, const Text& number,
                                    const Text& memo);
PortalResult MoveForwardingNumber(const Text& host, const Text& id, bool toTop);
PortalResult RemoveForwardingNumber(const Text& host, const Text& id);

// Forwarding options, in the order of the body; -1 for a list with nothing selected.
struct ForwardingOptions {
    int transType, transCallerType, ringType, ringMode, forbidFlag, isMsg, ringId;
    bool operator==(const ForwardingOptions&) const = default;
};
Text OptionsBody(const Text& customerId, const ForwardingOptions& o);
PortalResult SubmitOptions(const Text& host, const Text& customerId, const ForwardingOptions& o);

Text BlacklistBody(int type, const Text& start, const Text& end, const Text& memo);
PortalResult AddBlacklistRange(const Text& host, int type, const Text& start, const Text& end,
                               const Text& memo);

Text PasswordBody(const Text& id, const Text& oldPassword, const Text& newPassword,
                  const Text& confirmation);
PortalResult ChangePassword(const Text& host, const Text& id, const Text& oldPassword,
                            const Text& newPassword, const Text& confirmation);

} // namespace zv
