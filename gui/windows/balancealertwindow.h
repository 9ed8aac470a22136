// The small window that sets the balance under which the client warns.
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
    // Writes the amount typed and closes; anything but an amount is refused and changes nothing.
    void Save();

    QLineEdit* 编辑框_提醒金额;
    QPushButton* 按钮_确定;
    QPushButton* 按钮_取消;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    Platform& platform_;
    std::function<void()> saved_;
};

} // namespace zv
