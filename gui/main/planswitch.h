// Brings the portal to a forwarding plan one step at a time. The list is read before the first
// step and again after each: every step takes its record id from the list as read just before
// it, and is judged by the list it leaves. The first step not done ends the switch; nothing is
// sent again.
#pragma once

#include "portal/forwardplan.h"

class QObject;
class QWidget;

namespace zv {

// What a switch needs of the one that runs it.
class SwitchHost {
  public:
    virtual ~SwitchHost() = default;
    // Reads the account again; accepted when it was read, and State() then holds what it read.
    virtual PortalResult ReadForwarding() = 0;
    virtual const ForwardingState& State() const = 0;
    virtual Text CustomerId() const = 0;
    // The options were posted with this verdict, before the list is read after it.
    virtual void OptionsPosted(const ForwardingOptions& options, Verdict verdict) = 0;
};

// Runs the switch; busy is the control kept disabled meanwhile, whose window shows the menu
// bar's "取消(&X)". False when window went away while a request waited: nothing may be touched.
[[nodiscard]] bool RunSwitch(SwitchHost& host, const ForwardPlan& plan, QWidget* busy,
                             QObject* window, SwitchReport& report);

} // namespace zv
