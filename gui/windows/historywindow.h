// The call history window "通话记录": the calls placed, newest first. Choosing one puts its
// number into the callee box; the person still dials.
#pragma once

#include "gui/base/platform.h"
#include "gui/base/widgets.h"
#include "store/callhistory.h"

#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <functional>

namespace zv {

class HistoryWindow : public QWidget {
  public:
    // mainWindow: where it is placed; choose: takes the number of the entry chosen.
    HistoryWindow(Platform& platform, QWidget* mainWindow,
                  std::function<void(const QString&)> choose);

    void Reload();
    // Says in the window's status line that this many calls could not be written into the
    // history.
    void TellUnrecorded(int calls);
    // Double-click or Enter: the entry's number goes to the callee box, and the window closes.
    void ChooseSelected();
    // Del, the button or the menu: the entry goes without a question.
    void DeleteSelected();
    // After a question.
    void ClearAll();
    // The selected row, or -1.
    int SelectedRow() const;
    const std::vector<CallRecord>& records() const { return records_; }

    QTableWidget* 超级列表框_通话记录;
    QLabel* 标签_状态;
    QPushButton* 按钮_删除记录;
    QPushButton* 按钮_清空记录;
    QMenu* menuEntry;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void TellNotWritten();
    Platform& platform_;
    CallHistory history_;
    std::vector<CallRecord> records_; // as listed
    std::function<void(const QString&)> choose_;
};

// The outcome as the list shows it.
const char* OutcomeCaption(CallOutcome outcome);

} // namespace zv
