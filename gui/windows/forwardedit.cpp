#include "gui/windows/forwardedit.h"

#include "gui/base/filters.h"
#include "gui/base/guard.h"
#include "net/webrequest.h"

namespace zv {

ForwardEditWindow::ForwardEditWindow(QWidget* mainWindow, Submit submit)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      submit_(std::move(submit)) {
    setObjectName(QStringLiteral("ForwardEditWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(U("转接号码修改"));
    setWindowIcon(ProgramIcon());
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(209, 82);
    标签_号码 = Make<QLabel>(this, "标签1", {8, 16, 40, 16});
    标签_号码->setText(U("号码："));
    编辑框_转接号码 = Make<QLineEdit>(this, "编辑框_转接号码", {43, 14, 104, 20});
    LimitTyping(编辑框_转接号码, 12);
    AcceptDigitsOnly(编辑框_转接号码);
    标签_备注 = Make<QLabel>(this, "标签2", {8, 47, 40, 16});
    标签_备注->setText(U("备注："));
    编辑框_转接备注 = Make<QLineEdit>(this, "编辑框_转接备注", {43, 45, 104, 20});
    按钮_确认修改 =
        Make<QPushButton>(this, "按钮1", {153, 11, 54, 33}); // wide enough for its four characters
    按钮_确认修改->setText(U("确认修改"));
    按钮_取消 = Make<QPushButton>(this, "按钮2", {153, 44, 54, 22});
    按钮_取消->setText(U("取消"));
    for (QPushButton* b : {按钮_确认修改, 按钮_取消}) {
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton{padding:0px;}"));
    }
    NameByLabel(标签_号码, 编辑框_转接号码);
    NameByLabel(标签_备注, 编辑框_转接备注);
    connect(按钮_确认修改, &QPushButton::clicked, this, [this] { Confirm(); });
    // While the change is sent, "取消" ends the wait; the window stays.
    connect(按钮_取消, &QPushButton::clicked, this, [this] {
        if (submitting_)
            CancelRequests();
        else
            close();
    });
    BelongTo(this, mainWindow);
    PlaceNearParent(this, mainWindow);
}

void ForwardEditWindow::Fill(const Text& number, const Text& memo, const Text& id) {
    number_ = number;
    memo_ = memo;
    编辑框_转接号码->setText(ToQ(number));
    编辑框_转接备注->setText(ToQ(memo));
    id_ = id;
}

void ForwardEditWindow::Confirm() {
    // What still reads as it was filled in goes back byte for byte, whatever the display made
    // of it.
    auto sent = [](const QLineEdit* box, const Text& filled) {
        return box->text() == ToQ(filled) ? filled : FromQ(box->text());
    };
    const Text number = sent(编辑框_转接号码, number_), memo = sent(编辑框_转接备注, memo_);
    // Disabled while the change is sent and told, so it is not sent twice; the busy cursor is
    // the sender's, and its message comes after it.
    WindowGuard guard(this);
    bool done = false;
    按钮_确认修改->setEnabled(false);
    submitting_ = true;
    if (!guard.Run([&] { done = submit_(id_, number, memo); })) return;
    submitting_ = false;
    按钮_确认修改->setEnabled(true);
    if (done) close();
}

} // namespace zv
