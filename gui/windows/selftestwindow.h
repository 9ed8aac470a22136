// "检查门户": reads the account page and the forwarding page, says in one window which page
// and which value the client can no longer find, or that all are found, and copies a
// diagnostic report for a bug report. It sends nothing to the portal but the two page reads.
#pragma once

#include "gui/base/platform.h"
#include "gui/base/widgets.h"
#include "portal/selftest.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace zv {

class SelfTestWindow : public QWidget {
  public:
    SelfTestWindow(Platform& platform, QWidget* mainWindow);
    // Reads both pages (busy meanwhile) and shows what was found. False when the window went
    // meanwhile.
    bool Check();
    // "复制诊断信息": the report of the last check, on the clipboard.
    void CopyReport();
    const PortalCheck& check() const { return check_; }

    QLabel* 标签_结论;
    QPlainTextEdit* 编辑框_发现;
    QPushButton* 按钮_复制诊断信息;
    QPushButton* 按钮_重新检查;
    QPushButton* 按钮_关闭;
    QLabel* 标签_已复制;

  private:
    Platform& platform_;
    PortalCheck check_;
};

} // namespace zv
