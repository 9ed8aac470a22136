// The window that edits one forwarding number and its memo.
#pragma once

#include "gui/base/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace zv {

class ForwardEditWindow : public QWidget {
  public:
    // submit sends the record's change and tells its outcome; false when it did not happen,
    // and the window stays with what was typed.
    using Submit = std::function<bool(const Text& id, const Text& number, const Text& memo)>;
    ForwardEditWindow(QWidget* mainWindow, Submit submit);
    // The number, the memo and the record id of the number being edited.
    void Fill(const Text& number, const Text& memo, const Text& id);
    void Confirm();

    QLabel* 标签_号码;
    QLineEdit* 编辑框_转接号码;
    QLabel* 标签_备注;
    QLineEdit* 编辑框_转接备注;
    QPushButton* 按钮_确认修改;
    QPushButton* 按钮_取消;

  private:
    Submit submit_;
    bool submitting_ = false;
    Text number_, memo_; // as filled in, sent back as they are unless changed
    Text id_;            // the portal's record id of the number
};

} // namespace zv
