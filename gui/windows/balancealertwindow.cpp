/*
 * Lets the person set two low-balance warnings, an amount and a number of days, in a small
 * window-modal dialog that deletes itself on close. The constructor fills both boxes from the
 * stored thresholds. The OK button, or Enter in either box, runs Save, which parses both values,
 * writes both and then runs the saved callback. Refuse shows a message and puts the focus back on
 * the box that was refused.
 */
#include "gui/windows/balancealertwindow.h"

#include "gui/base/guard.h"
#include "portal/balance.h"
#include "store/settings.h"

#include <QKeyEvent>

namespace zv {

BalanceAlertWindow::BalanceAlertWindow(Platform& platform, QWidget* mainWindow,
                                       std::function<void()> saved)
    : QWidget(mainWindow, Qt::Window | Qt::Dialog | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform), saved_(std::move(saved)) {
    setObjectName(QStringLiteral("BalanceAlertWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(U("余额提醒"));
    setFixedSize(264, 164);
    QLabel* caption = Caption(this, "余额低于此金额时提醒：", {14, 12, 236, 18});
    编辑框_提醒金额 = Make<QLineEdit>(this, "编辑框_提醒金额", {14, 36, 96, 22});
    NameByLabel(caption, 编辑框_提醒金额);
    编辑框_提醒金额->setMaxLength(12);
    Caption(this, "元（填 0 不提醒）", {116, 38, 134, 18});
    QLabel* daysCaption = Caption(this, "按近30天用量，可用天数少于：", {14, 66, 236, 18});
    编辑框_提醒天数 = Make<QLineEdit>(this, "编辑框_提醒天数", {14, 90, 96, 22});
    NameByLabel(daysCaption, 编辑框_提醒天数);
    编辑框_提醒天数->setMaxLength(6);
    Caption(this, "天时提醒（填 0 不提醒）", {116, 92, 144, 18});
    按钮_确定 = Button(this, "按钮_确定", "确定", {104, 128, 70, 24});
    按钮_取消 = Button(this, "按钮_取消", "取消", {180, 128, 70, 24});
    按钮_确定->setDefault(true);
    connect(按钮_确定, &QPushButton::clicked, this, [this] { Save(); });
    connect(按钮_取消, &QPushButton::clicked, this, [this] { close(); });
    编辑框_提醒金额->installEventFilter(this);
    编辑框_提醒天数->installEventFilter(this);

    // A threshold of zero or less shows as "0", the value the caption gives for no warning, and a
    // positive one is formatted as an amount. The text is selected so that typing replaces it.
    const long long threshold = LowBalanceThreshold();
    编辑框_提醒金额->setText(ToQ(threshold > 0 ? FormatAmount(threshold) : Text("0")));
    编辑框_提醒金额->selectAll();
    编辑框_提醒天数->setText(QString::number(LowDaysThreshold()));
    BelongTo(this, mainWindow);
    PlaceNearParent(this, mainWindow);
}

// The box gets the focus and the selection only when guard.Run reports that the message box ran
// through.
void BalanceAlertWindow::Refuse(QLineEdit* box, const char* why) {
    WindowGuard guard(this);
    if (!guard.Run([this, why] {
            platform_.MessageBox(Gbk(why), box::kOkButton | box::kExclamationIcon, Gbk("余额提醒"));
        }))
        return;
    box->setFocus();
    box->selectAll();
}

void BalanceAlertWindow::Save() {
    const auto fen = ParseAmount(FromQ(编辑框_提醒金额->text()));
    if (!fen) {
        Refuse(编辑框_提醒金额, "请输入金额：数字，最多两位小数，例如 5 或 10.50；填 0 不提醒。");
        return;
    }
    const auto days = ParseDays(FromQ(编辑框_提醒天数->text()));
    if (!days) {
        Refuse(编辑框_提醒天数, "请输入天数：整数，最多 3650，例如 7；填 0 不按天数提醒。");
        return;
    }
    // Because of the short-circuit, a failed amount write skips the days write. saved_ runs either
    // way, before any failure message, so a partial write is still reported to the caller.
    const bool written = WriteLowBalanceThreshold(*fen) && WriteLowDaysThreshold(*days);
    if (saved_) saved_();
    if (!written) {
        // The window stays with what was typed, and the person knows it is not kept.
        Refuse(编辑框_提醒金额, "保存失败：无法写入设置文件，提醒金额和天数没有保存。");
        return;
    }
    close();
}

// The key is consumed by returning true, so the line edit never sees it.
bool BalanceAlertWindow::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == 编辑框_提醒金额 || watched == 编辑框_提醒天数) &&
        e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Save();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace zv
