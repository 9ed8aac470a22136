// The balance watch: below the threshold of config.ini, or with fewer days left than its
// days, the balance label turns red, and each fall below is told once, by a notice on the
// desktop (its button opens the pay page, a click on it brings the main window forward) or,
// where the desktop shows no notices, by a message box at the next sign-in.
#pragma once

#include "gui/base/platform.h"
#include "portal/balance.h"

#include <QColor>
#include <functional>
#include <optional>

namespace zv {

class BalanceWatch {
  public:
    // colour shows whether the balance is low (true) or not; bringForward shows the main window.
    BalanceWatch(Platform& platform, std::function<void(bool low)> colour,
                 std::function<void()> bringForward);
    // After each refresh that read the account page, with the balance it shows and the days
    // it lasts (nothing when nothing was spent).
    void Check(const Text& balance, std::optional<long long> daysLeft = std::nullopt);
    // The colour by the balance read last, after the threshold changed.
    void Recolour();
    // After a sign-in: a fall below that no notification could tell, in a message box.
    void TellUntold();

    static QColor LowColour() { return QColor(0xd0, 0x10, 0x10); }
    // The words of the notification and of the message box.
    static Text Message(const Text& balance, long long thresholdFen);
    static Text DaysMessage(long long daysLeft, long long thresholdDays);

  private:
    Platform& platform_;
    std::function<void(bool)> colour_;
    std::function<void()> bringForward_;
    std::optional<long long> lastBalance_;
    std::optional<long long> lastDays_;
    LowBalanceWatch watch_;
    bool untold_ = false;
    Text untoldText_;
};

} // namespace zv
