/*
 * Implements Platform with Qt widgets: message boxes built from Windows-style style bits, open and
 * save dialogs, a one-line prompt, browser launching through xdg-open, and notices sent to the
 * desktop notification service with the tray icon as fallback. ending_, set by EndProgram, makes
 * later boxes and prompts return a refusal at once. A box with more than one button gets an
 * application-wide EnterGuard for as long as it is open. The Notifier is made on first use, and
 * the tray icon is held by QPointer, so a destroyed icon reads as no tray.
 */
#include "gui/base/platform.h"

#include "gui/base/notifier.h"
#include "gui/base/qtext.h"
#include "gui/base/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>

namespace zv {

namespace {

QMessageBox::Icon IconOf(int style) {
    // Only the icon bits count. For example, 0x34 (yes/no with exclamation) masks to 0x30 and
    // gives Warning, while an unlisted value such as 0x70 gives no icon.
    switch (style & box::kIconMask) {
    case box::kStopIcon:
        return QMessageBox::Critical;
    case box::kQuestionIcon:
        return QMessageBox::Question;
    case box::kExclamationIcon:
        return QMessageBox::Warning;
    case box::kInformationIcon:
        return QMessageBox::Information;
    case box::kStopIcon | box::kInformationIcon:
        return QMessageBox::Critical;
    case box::kQuestionIcon | box::kInformationIcon:
        return QMessageBox::Question;
    case box::kExclamationIcon | box::kInformationIcon:
        return QMessageBox::Warning;
    default:
        return QMessageBox::NoIcon;
    }
}

// An Enter that was held when a question opened (its auto-repeats), or pressed again at once
// (the second of a quick double press meant for the box behind), does not answer the question.
class EnterGuard : public QObject {
  public:
    EnterGuard(QWidget* box, int ms) : box_(box), ms_(ms) {
        opened_.start();
        // An application filter sees the key before the focused button does; the destructor
        // removes it when ShowBox returns.
        qApp->installEventFilter(this);
    }
    ~EnterGuard() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // ShortcutOverride is filtered too, so the key is held back before shortcut handling as
        // well.
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        const bool inBox = w && (w == box_ || box_->isAncestorOf(w));
        // Returning true swallows the key. With ms_ at 250, an Enter 100 ms after opening is
        // dropped, one at 300 ms answers, and an auto-repeat is dropped at any time; keys for
        // other windows pass.
        return inBox && (k->isAutoRepeat() || opened_.elapsed() < ms_);
    }

  private:
    QWidget* box_;
    int ms_;
    QElapsedTimer opened_;
};

} // namespace

int DesktopPlatform::MessageBox(const Text& text, int style, const Text& title) {
    return ShowBox(text, style, title, {}, nullptr);
}

int DesktopPlatform::MessageBoxWithCheck(const Text& text, int style, const Text& checkText,
                                         bool& checked, const Text& title) {
    // Reset first, so a box skipped while the program ends reports unticked.
    checked = false;
    return ShowBox(text, style, title, checkText, &checked);
}

int DesktopPlatform::ShowBox(const Text& text, int style, const Text& title, const Text& checkText,
                             bool* checked) {
    // While the program ends no box is shown, and callers get cancel.
    if (ending_) return kCancel;
    QMessageBox box(IconOf(style), title.empty() ? U("信息：") : ToQ(title), ToQ(text));
    box.setWindowModality(Qt::ApplicationModal);
    // It belongs to the window that asks: the one in front.
    QWidget* asking = QApplication::activeModalWidget();
    BelongTo(&box, asking ? asking : QApplication::activeWindow());
    // What a box says can be selected and copied, an address above all.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    struct Button {
        const char* caption;
        int answer;
    };
    std::vector<Button> buttons;
    switch (style & box::kButtonsMask) {
    case box::kOkCancelButtons:
        buttons = {{"确定", kOk}, {"取消", kCancel}};
        break;
    case box::kAbortRetryIgnoreButtons:
        buttons = {{"中止(&A)", kAbort}, {"重试(&R)", kRetry}, {"忽略(&I)", kIgnore}};
        break;
    case box::kYesNoCancelButtons:
        buttons = {{"是(&Y)", kYes}, {"否(&N)", kNo}, {"取消", kCancel}};
        break;
    case box::kYesNoButtons:
        buttons = {{"是(&Y)", kYes}, {"否(&N)", kNo}};
        break;
    case box::kRetryCancelButtons:
        buttons = {{"重试(&R)", kRetry}, {"取消", kCancel}};
        break;
    default:
        buttons = {{"确定", kOk}};
        break;
    }
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const Button& b : buttons) {
        // Cancel and No take the reject role; every other answer accepts.
        const auto role = (b.answer == kCancel || b.answer == kNo) ? QMessageBox::RejectRole
                                                                   : QMessageBox::AcceptRole;
        made.emplace_back(box.addButton(U(b.caption), role), b.answer);
    }
    // Example: yes/no with 0x100 makes No the default; on a one-button box the flag is ignored.
    const size_t byDefault = (style & box::kSecondButtonDefault) && made.size() > 1 ? 1 : 0;
    box.setDefaultButton(static_cast<QPushButton*>(made[byDefault].first));
    // Escape picks the only button, or Cancel where the set ends with it; yes/no and
    // abort/retry/ignore get no escape button here.
    if (made.size() == 1 || buttons.back().answer == kCancel)
        box.setEscapeButton(made.back().first);
    std::unique_ptr<EnterGuard> guard;
    if (made.size() > 1) guard = std::make_unique<EnterGuard>(&box, enterGuardMs);
    if (checked) {
        auto* check = new QCheckBox(ToQ(checkText));
        check->setObjectName(QStringLiteral("选择框_不再询问"));
        box.setCheckBox(check);
    }
    box.exec();
    if (checked && box.checkBox()) *checked = box.checkBox()->isChecked();
    for (const auto& [button, answer] : made)
        if (box.clickedButton() == button) return answer;
    // No button matched, as when the box closes without a click: a one-button box reads as OK, any
    // other as cancel.
    return made.size() == 1 ? kOk : kCancel;
}

bool DesktopPlatform::OpenUrl(const Text& url) {
    // The desktop's launcher says whether a browser took the address: xdg-open ends with a
    // status other than 0 when none is set up. One still at work when the wait ends has
    // handed the address to a browser that keeps it running; it is left to finish.
    auto launcher = std::make_unique<QProcess>();
    launcher->setProcessChannelMode(QProcess::ForwardedChannels);
    launcher->start(QStringLiteral("xdg-open"), {ToQ(url)});
    // An xdg-open that does not start within two seconds counts as no launcher.
    if (!launcher->waitForStarted(2000)) return false;
    QElapsedTimer waited;
    waited.start();
    while (launcher->state() != QProcess::NotRunning && waited.elapsed() < openWaitMs) {
        // Handling all but input events keeps windows painted during the wait without letting a
        // click or key act; each round waits at most 10 ms for the launcher to end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        launcher->waitForFinished(10);
    }
    if (launcher->state() == QProcess::NotRunning)
        return launcher->exitStatus() == QProcess::NormalExit && launcher->exitCode() == 0;
    // Still running after openWaitMs: handed to the application object, deleted when it ends, and
    // counted as opened.
    QProcess* running = launcher.release();
    running->setParent(qApp);
    QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
    return true;
}

void OpenInBrowser(Platform& platform, const Text& url) {
    // Only when opening fails does the person see the address, in a box whose text can be
    // selected.
    if (platform.OpenUrl(url)) return;
    platform.MessageBox(Gbk("无法打开浏览器，请复制下面的地址，在浏览器中打开：") + "\n" + url,
                        box::kOkButton | box::kExclamationIcon, Gbk("无法打开浏览器"));
}

Text DesktopPlatform::OpenFileName(QWidget* parent, const Text& caption, const Text& filter) {
    // Not the process's working folder: after a tel: link that is the browser's.
    const QString start = lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_;
    const QString path = QFileDialog::getOpenFileName(parent, ToQ(caption), start, ToQ(filter));
    // A cancelled dialog leaves the last folder as it was.
    if (!path.isEmpty()) lastFolder_ = QFileInfo(path).absolutePath();
    // Paths on this system are UTF-8 bytes; the store opens them as given.
    return path.toUtf8().toStdString();
}

void UseQtTranslation() {
    auto* translator = new QTranslator(qApp);
    // Looks in Qt's translations folder for a qtbase file with the locale's language after "_".
    // When none loads, the translator is deleted and Qt's texts stay as built.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

DesktopPlatform::DesktopPlatform() = default;
DesktopPlatform::~DesktopPlatform() = default;

bool DesktopPlatform::TrayAvailable() const {
    // tray_ is a QPointer, so an icon that was destroyed gives false here.
    return tray_ && QSystemTrayIcon::isSystemTrayAvailable();
}

Notifier& DesktopPlatform::DesktopNotifier() {
    if (!notifier_) notifier_ = std::make_unique<Notifier>();
    return *notifier_;
}

bool DesktopPlatform::CanNotify() {
    // Each call queries the bus, with up to two blocking calls.
    return DesktopNotifier().Available() || TrayAvailable();
}

void DesktopPlatform::Notify(const Notice& notice) {
    // Available is asked for every notice; if the service then rejects the notice, the failed
    // callback shows it in the tray instead.
    if (DesktopNotifier().Available())
        DesktopNotifier().Send(notice, [this, notice] { NotifyInTray(notice); });
    else
        NotifyInTray(notice);
}

void DesktopPlatform::NotifyInTray(const Notice& notice) {
    if (!TrayAvailable()) {
        // With neither service nor tray, unseen tells the caller the notice was never shown.
        if (notice.unseen) notice.unseen();
        return;
    }
    // Only the latest tray notice is kept, so a click runs the activated of the one shown last.
    trayNotice_ = notice;
    tray_->showMessage(ToQ(notice.title), ToQ(notice.text), QSystemTrayIcon::Warning, 20000);
}

void DesktopPlatform::UseTray(QSystemTrayIcon* tray) {
    tray_ = tray;
    // The tray is the connection's context, so the connection ends with the icon.
    QObject::connect(tray, &QSystemTrayIcon::messageClicked, tray, [this] {
        if (trayNotice_.activated) trayNotice_.activated();
    });
}

Text DesktopPlatform::SaveFileName(QWidget* parent, const Text& caption, const Text& filter,
                                   const Text& suggested) {
    QFileDialog dialog(parent, ToQ(caption), QDir::homePath(), ToQ(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Example: suggested list.csv gives suffix csv, so a typed name mine is saved as mine.csv.
    dialog.setDefaultSuffix(QFileInfo(ToQ(suggested)).suffix());
    dialog.selectFile(QDir::home().filePath(ToQ(suggested)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toUtf8().toStdString();
}

std::optional<QString> DesktopPlatform::AskText(QWidget* parent, const Text& title,
                                                const Text& prompt, const QString& initial) {
    if (ending_) return std::nullopt;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("AskTextWindow"));
    dialog.setWindowTitle(ToQ(title));
    dialog.setWindowModality(Qt::ApplicationModal);
    BelongTo(&dialog, parent ? parent->window() : QApplication::activeWindow());
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(ToQ(prompt), &dialog);
    auto* edit = new QLineEdit(initial, &dialog);
    edit->setObjectName(QStringLiteral("编辑框_输入"));
    edit->setMinimumWidth(240);
    NameByLabel(label, edit);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->setObjectName(QStringLiteral("按钮组_确定取消"));
    buttons->addButton(U("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(U("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // The initial text starts selected, so typing replaces it.
    edit->selectAll();
    edit->setFocus();
    // Returned as typed, unconverted; closing or cancelling gives nothing.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->text();
}

void DesktopPlatform::EndProgram() {
    // Set before exit, so boxes and prompts asked while the event loop unwinds return at once.
    ending_ = true;
    QCoreApplication::exit(0);
}

} // namespace zv
