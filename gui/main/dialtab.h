// The dialling tab "在线拨打": the greeting and balance, the call form and the keypad.
#pragma once

#include "gui/base/platform.h"
#include "gui/main/tabhost.h"
#include "portal/account.h"
#include "portal/remote.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <vector>

namespace zv {

// Who asks for a call, and so how "确认拨打？" reads.
struct DialAsker {
    enum class From { kPerson, kLink, kProgram };
    From from = From::kPerson;
    Text program;            // kProgram: the program as the question names it (GBK)
    bool offerTrust = false; // kProgram: the question offers "以后不再询问此程序"
};
struct DialAnswer {
    DialOutcome outcome = DialOutcome::kDeclined;
    bool trust = false; // "以后不再询问此程序" was ticked and the answer was Yes
};

class DialTab : public QWidget {
  public:
    DialTab(QWidget* parent, Platform& platform, TabHost& host);
    // Copies the greeting, balance, minutes and the caller numbers of a read overview.
    void ShowOverview(const AccountOverview& overview);
    // The balance label in BalanceWatch::LowColour() while the balance is below the threshold.
    void ShowBalanceLow(bool low);
    // The balance's tooltip: how long it lasts at the spending of the last 30 days.
    void ShowDaysLeft(const QString& text);
    // The greeting's name, as the phone book's caption takes it.
    QString CustomerName() const;
    // A number to dial, in place of what the callee box held, as the portal takes it; the
    // person still dials.
    void PutCallee(const QString& number);
    void FocusCallee();
    // "/free": a caller number that is not in the list may be typed, and is sent as typed.
    void AllowTypedCaller();

    // "刷新显示": reads the account again and tells when it could not.
    void Refresh();
    // Dials what the callee box holds, as the portal takes it (shown so in the box first); a
    // number that cannot be dialled is refused with a message that quotes it (kFailed).
    DialOutcome PlaceCall();
    // Asks "确认拨打？" and places the call on Yes: Enter in the callee box. A number handed
    // over from a link or by another program is asked about with the number and where it came
    // from, No the default.
    DialAnswer ConfirmCall(const DialAsker& asker = {});
    // True while "确认拨打？" is open.
    bool Asking() const { return asking_; }
    void AppendKey(const QPushButton* key);
    void DeleteClicked();
    void DeleteRightReleased();
    std::vector<QPushButton*> keypad() const;
    // The callee box's own edit menu with "通话记录" after it.
    QMenu* CalleeMenu();

    QGroupBox* 分组框_基本信息;
    QLabel* 标签_客户名称;
    QLabel* 标签_余额;
    QLabel* 标签_赠送通话时间;
    QLabel* 标签_已用赠送时间;
    QGroupBox* 分组框_在线拨打;
    QComboBox* 组合框_主叫号码;
    QLineEdit* 编辑框_被叫号码;
    QPushButton* 按钮_删除号码;
    QPushButton* 按钮_拨打;
    QPushButton* 按钮_电话簿;
    QPushButton* 按钮_刷新;
    QGroupBox* 分组框_拨号盘;
    QPushButton* 按钮_1;
    QPushButton* 按钮_2;
    QPushButton* 按钮_3;
    QPushButton* 按钮_4;
    QPushButton* 按钮_5;
    QPushButton* 按钮_6;
    QPushButton* 按钮_7;
    QPushButton* 按钮_8;
    QPushButton* 按钮_9;
    QPushButton* 按钮_星号;
    QPushButton* 按钮_0;
    QPushButton* 按钮_警号;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void NameDeleteButton();
    // The callee box's text as the portal takes it, shown so; false when it cannot be dialled
    // (the person is told). An empty box gives an empty number.
    bool TidyCallee(Text& number);
    DialOutcome PlaceCallTo(const Text& callee);
    Platform& platform_;
    TabHost& host_;
    bool asking_ = false;
};

} // namespace zv
