// The small window that sets the balance under which the client warns, and the days left
// under which it warns too.
#pragma once

#include "gui/base/platform.h"
#include "gui/base/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace zv {

class BalanceAlertWindow : public QWidget {
  public:
    // saved: runs after a new threshold was written.
    BalanceAlertWindow(Platform& platform, QWidget* mainWindow, std::function<void()> saved);
    // Writes the amount and the days typed and closes; anything but an amount and a number of
    // days is refused and changes nothing.
    void Save();

    QLineEdit* 编辑框_提醒金额;
    QLineEdit* 编辑框_提醒天数;
    QPushButton* 按钮_确定;
    QPushButton* 按钮_取消;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void Refuse(QLineEdit* box, const char* why);
    Platform& platform_;
    std::function<void()> saved_;
};

} // namespace zv
