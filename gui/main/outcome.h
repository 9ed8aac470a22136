// An operation's outcome told in its message box.
#pragma once

#include "gui/base/platform.h"
#include "gui/main/tabhost.h"

namespace zv {

// The words of an operation's messages (UTF-8), each with its style and title ("" for the
// default title).
struct OutcomeWords {
    const char* done;
    int doneStyle;
    const char* doneTitle;
    // The reply came back damaged and the portal may have acted; nullptr: told as a failure.
    const char* unknown;
    const char* failed; // with the line that says why under it
    int failedStyle;
    const char* failedTitle;
};

// Shows the outcome's box; a lapsed sign-in is handed to the host instead, which says so once.
void TellOutcome(Platform& platform, TabHost& host, const PortalResult& result,
                 const OutcomeWords& words);

} // namespace zv
