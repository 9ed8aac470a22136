// After each refresh that read the account page: when the client can no longer find something
// it reads there (a value shows "失败" or "未找到", a forwarding row or link is missing), the
// person is told once that the portal's page may have changed, with what the check of the
// pages found: by a notice whose button opens "检查门户", or, where the desktop shows no
// notices, by a message box at the next sign-in or refresh.
#pragma once

#include "gui/base/platform.h"
#include "portal/account.h"

#include <functional>

namespace zv {

class PortalWatch {
  public:
    // openCheck opens "检查门户".
    PortalWatch(Platform& platform, std::function<void()> openCheck);
    void Check(const AccountOverview& overview);
    // What no notice could tell, in a message box.
    void TellUntold();

    // The words of the notice and of the message box.
    static Text Message(const TextList& findings);

  private:
    Platform& platform_;
    std::function<void()> openCheck_;
    Text told_;   // the findings told last; empty once the pages read whole again
    Text untold_; // what waits for a message box
};

} // namespace zv
