/*
 * Runs the portal check and shows its result in this window. Check clears the old result and
 * disables copying, runs CheckPortal through the guard on the recheck button, and only on success
 * stores the result in check_. It then lists the findings one per line and picks a conclusion.
 * CopyReport builds its report from check_, and its button is enabled only after a completed
 * Check.
 */
#include "gui/windows/selftestwindow.h"

#include "gui/base/guard.h"
#include "net/charset.h"
#include "portal/diagnosis.h"
#include "store/settings.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zv {

SelfTestWindow::SelfTestWindow(Platform& platform, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::Dialog | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform) {
    setObjectName(QStringLiteral("SelfTestWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(U("检查门户"));
    setFixedSize(380, 250);
    标签_结论 = ValueLabel(this, "标签_结论", {14, 10, 352, 36});
    标签_结论->setWordWrap(true);
    编辑框_发现 = Make<QPlainTextEdit>(this, "编辑框_发现", {14, 50, 352, 144});
    编辑框_发现->setReadOnly(true);
    编辑框_发现->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    NameByLabel(标签_结论, 编辑框_发现, "找不到的内容");
    标签_已复制 = ValueLabel(this, "标签_已复制", {14, 198, 352, 16});
    按钮_复制诊断信息 = Button(this, "按钮_复制诊断信息", "复制诊断信息", {14, 218, 110, 24});
    // The report is built from check_, which holds no completed check yet.
    按钮_复制诊断信息->setEnabled(false); // until a check has something to report
    按钮_重新检查 = Button(this, "按钮_重新检查", "重新检查", {196, 218, 80, 24});
    按钮_关闭 = Button(this, "按钮_关闭", "关闭", {286, 218, 80, 24});
    按钮_关闭->setDefault(true);
    connect(按钮_复制诊断信息, &QPushButton::clicked, this, [this] { CopyReport(); });
    // The result only says whether the window survived, which a button click has no use for.
    connect(按钮_重新检查, &QPushButton::clicked, this, [this] { (void)Check(); });
    connect(按钮_关闭, &QPushButton::clicked, this, [this] { close(); });
    BelongTo(this, mainWindow);
    PlaceNearParent(this, mainWindow);
}

bool SelfTestWindow::Check() {
    标签_结论->setText(U("正在读取帐户页面和转接号码页面……"));
    编辑框_发现->clear();
    标签_已复制->clear();
    按钮_复制诊断信息->setEnabled(false);
    WindowGuard guard(this);
    PortalCheck check;
    // When Request reports false, Check returns without touching check_ or any widget.
    if (!guard.Request(按钮_重新检查, [&] { check = CheckPortal(PortalHost()); })) return false;
    check_ = std::move(check);
    Text found;
    for (const Text& f : check_.findings)
        found += f + "\n";
    编辑框_发现->setPlainText(ToQ(found));
    // With no findings the list is hidden, leaving only the conclusion.
    编辑框_发现->setVisible(!found.empty());
    // There are three outcomes: no findings means everything was found; findings with read set
    // means values are missing; findings with read unset means the pages could not be checked.
    标签_结论->setText(check_.findings.empty() ? U("门户页面中客户端所需的内容都能找到。")
                       : check_.read
                           ? U("客户端在门户页面中找不到以下内容，门户的页面可能已经改变：")
                           : U("无法检查门户的页面："));
    按钮_复制诊断信息->setEnabled(true);
    return true;
}

void SelfTestWindow::CopyReport() {
    // The version setting is converted from GBK to UTF-8 lossily, so an unconvertible character
    // cannot stop the report.
    const Text version = GbkToUtf8Lossy(ReadSetting(keys::kVersion));
    QGuiApplication::clipboard()->setText(
        ToQ(DiagnosticReport(version, check_, RecentOperations())));
    标签_已复制->setText(U("诊断信息已复制，可以粘贴到问题报告中。"));
}

} // namespace zv
