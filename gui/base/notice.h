// A notice on the desktop, as the platform and the notification service both know it.
#pragma once

#include "net/text.h"

#include <functional>

namespace zv {

// A notice on the desktop.
struct Notice {
    Text title;
    Text text;
    Text actionCaption;              // a button on the notice, when action is set
    std::function<void()> action;    // run by the button
    std::function<void()> activated; // run by a click on the notice itself
    std::function<void()> unseen;    // run when the desktop could not show it after all
};

} // namespace zv
