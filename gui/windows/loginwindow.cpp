/*
 * Runs the sign-in dialog: account, password, a four-digit captcha fetched from the portal, a
 * clickable banner and a register link. Open fills the boxes from the remembered settings, centres
 * and shows the window, then loads the banner if its file is missing and a captcha, checking the
 * guard after each step. SignIn checks the input lengths and posts the login. It then either hands
 * over to onSignedIn_ and closes, or reports the failure and fetches a new captcha.
 * RememberCredentials keeps the stored settings in step with the checkbox, and closing the window
 * ends the program unless signedIn_ reports a sign-in.
 */
#include "gui/windows/loginwindow.h"

#include "gui/base/filters.h"
#include "gui/base/guard.h"
#include "gui/base/keyring.h"
#include "net/webrequest.h"
#include "portal/account.h"
#include "portal/banner.h"
#include "portal/endpoints.h"
#include "store/settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace zv {

namespace {

bool IsEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Lets pending paints and input run between the blocking steps, so the window stays current.
void PumpEvents() {
    QCoreApplication::processEvents();
}

} // namespace

// onSignedIn runs after an accepted login, and signedIn is asked at close whether the program may
// go on. The QWidget parent is null; owner only ties the window to its owner through BelongTo.
LoginWindow::LoginWindow(Platform& platform, std::function<void()> onSignedIn,
                         std::function<bool()> signedIn, QWidget* owner)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      platform_(platform), onSignedIn_(std::move(onSignedIn)), signedIn_(std::move(signedIn)) {
    setObjectName(QStringLiteral("LoginWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(U("Zorvane登陆"));
    setWindowIcon(ProgramIcon());
    setFixedSize(kClientWidth, kClientHeight);
    // Application-modal: the rest of the program takes no input while this window shows.
    setWindowModality(Qt::ApplicationModal);

    画板_公告 = Make<ClickLabel>(this, "画板_公告", {0, 0, 333, 65});
    画板_公告->setScaledContents(true);
    画板_公告->setCursor(Qt::PointingHandCursor);
    超级链接框_注册 = Make<ClickLabel>(this, "超级链接框1", {230, 81, 49, 16});
    // A link's look without rich text, whose layout would load the fonts before the window shows.
    超级链接框_注册->setText(U("注册账号"));
    QFont underlined = 超级链接框_注册->font();
    underlined.setUnderline(true);
    超级链接框_注册->setFont(underlined);
    QPalette link = 超级链接框_注册->palette();
    link.setColor(QPalette::WindowText, QColor(0x06, 0x45, 0xad));
    超级链接框_注册->setPalette(link);
    超级链接框_注册->setCursor(Qt::PointingHandCursor);
    标签_帐号 = Make<QLabel>(this, "标签_帐号", {69, 80, 32, 18});
    标签_帐号->setText(U("账号:"));
    编辑框_用户 = Make<QLineEdit>(this, "编辑框_用户", {101, 78, 123, 22});
    LimitTyping(编辑框_用户, 8);
    编辑框_用户->setValidator(DigitsValidator(编辑框_用户));
    标签_密码 = Make<QLabel>(this, "标签_密码", {69, 112, 32, 18});
    标签_密码->setText(U("密码:"));
    编辑框_密码 = Make<QLineEdit>(this, "编辑框_密码", {101, 109, 123, 22});
    LimitTyping(编辑框_密码, 12);
    编辑框_密码->setEchoMode(QLineEdit::Password);
    标签_验证码 = Make<QLabel>(this, "标签_验证码", {58, 142, 44, 18});
    标签_验证码->setText(U("验证码:"));
    编辑框_验证码 = Make<QLineEdit>(this, "编辑框_验证码", {101, 139, 64, 22});
    编辑框_验证码->setMaxLength(4);
    编辑框_验证码->setValidator(DigitsValidator(编辑框_验证码));
    画板_验证码 = Make<ClickLabel>(this, "画板_验证码", {170, 139, 51, 22});
    画板_验证码->setScaledContents(true);
    画板_验证码->setCursor(Qt::PointingHandCursor);
    画板_验证码->setToolTip(U("看不清？点击换一张"));
    选择框_记住密码 = Make<QCheckBox>(this, "选择框_记住密码", {224, 148, 76, 16});
    选择框_记住密码->setText(U("记住密码"));
    按钮_登录 = Make<QPushButton>(this, "按钮_登录", {202, 173, 48, 24});
    按钮_登录->setText(U("登陆"));
    按钮_登录->setAutoDefault(false);
    按钮_取消 = Make<QPushButton>(this, "按钮_取消", {80, 173, 48, 24});
    按钮_取消->setText(U("取消"));
    按钮_取消->setAutoDefault(false);
    标签_版本号 = ValueLabel(this, "标签_版本号", {264, 201, 65, 16});
    标签_版本号->setText(QStringLiteral("20110214001"));
    标签_密码位置 = ValueLabel(this, "标签_密码位置", {6, 201, 256, 16});
    // Hidden until TellWherePasswordIsKept has a warning or a notice to show.
    标签_密码位置->hide();

    NameByLabel(标签_帐号, 编辑框_用户);
    NameByLabel(标签_密码, 编辑框_密码);
    NameByLabel(标签_验证码, 编辑框_验证码);
    // The link and the new captcha are reached with Tab as well; the banner's page only with a
    // click or a screen reader's press.
    超级链接框_注册->ActAs(QAccessible::Link, U("注册账号"), true);
    画板_验证码->ActAs(QAccessible::Button, U("换一张验证码"), true);
    画板_公告->ActAs(QAccessible::Link, U("网站公告"), false);
    标签_版本号->setFocusPolicy(Qt::NoFocus);
    setTabOrder(编辑框_用户, 编辑框_密码);
    setTabOrder(编辑框_密码, 编辑框_验证码);
    setTabOrder(编辑框_验证码, 画板_验证码);
    setTabOrder(画板_验证码, 选择框_记住密码);
    setTabOrder(选择框_记住密码, 按钮_登录);
    setTabOrder(按钮_登录, 超级链接框_注册);
    setTabOrder(超级链接框_注册, 按钮_取消);

    // Enter in the captcha box or on the checkbox signs in; see eventFilter.
    编辑框_验证码->installEventFilter(this);
    选择框_记住密码->installEventFilter(this);

    connect(按钮_登录, &QPushButton::clicked, this, [this] { SignIn(); });
    // While a sign-in waits, "取消" ends the wait, not the program.
    connect(按钮_取消, &QPushButton::clicked, this, [this] {
        if (signingIn_)
            CancelRequests();
        else
            close();
    });
    connect(选择框_记住密码, &QCheckBox::clicked, this, [this] { RememberCredentials(); });
    // With the checkbox on, each edit of the password rewrites the stored user and password at
    // once, so what is remembered follows the box. previous is the user that was stored before
    // this write.
    connect(编辑框_密码, &QLineEdit::textChanged, this, [this] {
        if (!选择框_记住密码->isChecked()) return;
        const Text previous = ReadSetting(keys::kUser);
        const Text user = FromQ(编辑框_用户->text());
        const bool kept = WriteSetting(keys::kUser, user) &&
                          RememberPassword(user, previous, FromQ(编辑框_密码->text()));
        TellWherePasswordIsKept(true, kept);
    });
    // The banner and the link open pages on the site host in the browser; only a left-button
    // release counts.
    画板_公告->onRelease = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) OpenInBrowser(platform_, HttpAddress(SiteHost(), paths::kNotice));
    };
    超级链接框_注册->onRelease = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton)
            OpenInBrowser(platform_, HttpAddress(SiteHost(), paths::kRegister));
    };
    画板_验证码->onRelease = [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) LoadCaptcha();
    };
    BelongTo(this, owner);
}

void LoginWindow::Open(const Text& account, const std::function<void()>& shown) {
    // Settings are read while the window opens; the password box's writes are not
    // wanted for what the file already holds.
    const QSignalBlocker quiet(编辑框_密码);
    const QSignalBlocker quietBox(选择框_记住密码);
    const Text remembered = ReadSetting(keys::kUser);
    // The remembered password is filled in only when remembering is on and either no account was
    // asked for or the account is the remembered one. Otherwise the account box gets the given
    // account, or the remembered user when none was given, and the password box is left as it is.
    if (ReadSetting(keys::kRemember) == "1" && (account.empty() || account == remembered)) {
        选择框_记住密码->setChecked(true);
        编辑框_用户->setText(ToQ(remembered));
        Text password = RememberedPassword(remembered);
        编辑框_密码->setText(ToQ(password));
        Wipe(password); // the box holds it now, and nothing else

    } else {
        编辑框_用户->setText(ToQ(account.empty() ? remembered : account));
    }
    TellWherePasswordIsKept(false);
    // The focus goes to the first empty box: the account, else the password, else the captcha.
    QLineEdit* first = 编辑框_用户->text().isEmpty()   ? 编辑框_用户
                       : 编辑框_密码->text().isEmpty() ? 编辑框_密码
                                                       : 编辑框_验证码;
    标签_版本号->setText(ToQ(ReadSetting(keys::kVersion)));
    PumpEvents();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->availableGeometry();
        // Centred on the primary screen's available area; with no primary screen the window keeps
        // its position.
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    show();
    raise();
    activateWindow();
    first->setFocus();
    // shown runs once the window is visible, before the banner and the captcha are loaded.
    if (shown) shown();
    WindowGuard guard(this);
    // The banner is downloaded only when its file is missing, and Open stops if that step's guard
    // fails. An existing file is shown without a download.
    if (!QFile::exists(QString::fromStdString(Proc().bannerPath)) &&
        !guard.Run([] { UpdateBanner(SiteHost(), Proc().bannerPath); }))
        return;
    ShowBanner();
    // A false result from any guard step ends Open, and nothing further is touched.
    if (!guard.Run(PumpEvents)) return;
    if (!guard.Run([this] { LoadCaptcha(); })) return;
    PumpEvents();
}

Text LoginWindow::Account() const {
    return FromQ(编辑框_用户->text());
}

// A missing or unreadable file clears the banner instead of keeping an old picture.
void LoginWindow::ShowBanner() {
    QFile f(QString::fromStdString(Proc().bannerPath));
    QPixmap pm;
    if (f.open(QIODevice::ReadOnly) && LoadPicture(pm, f.readAll()))
        画板_公告->setPixmap(pm);
    else
        画板_公告->clear();
}

// Empty or undecodable data clears the captcha picture.
void LoginWindow::ShowCaptcha(const Bytes& image) {
    QPixmap pm;
    if (!image.empty() && pm.loadFromData(reinterpret_cast<const uchar*>(image.data()),
                                          static_cast<uint>(image.size())))
        画板_验证码->setPixmap(pm);
    else
        画板_验证码->clear();
}

// Only a fetch that the guard lets finish updates the picture.
void LoginWindow::LoadCaptcha() {
    WindowGuard guard(this);
    Bytes image;
    if (guard.Run([&] { image = FetchCaptcha(PortalHost()); })) ShowCaptcha(image);
}

// Events are pumped and the button is disabled first. A second click, or an Enter that
// keyPressEvent or eventFilter would pass on, then finds the button disabled and does nothing.
void LoginWindow::SignIn() {
    WindowGuard guard(this);
    if (!guard.Run(PumpEvents)) return;
    按钮_登录->setEnabled(false);
    const Text captcha = FromQ(编辑框_验证码->text());
    const Text user = FromQ(编辑框_用户->text());
    // The captcha box takes at most four characters, so this requires exactly four; the account
    // must have at least eight.
    if (captcha.size() < 4) {
        编辑框_验证码->setFocus();
        按钮_登录->setEnabled(true);
        return;
    }
    if (user.size() < 8) {
        编辑框_用户->setFocus();
        按钮_登录->setEnabled(true);
        return;
    }
    PortalResult result;
    // The busy cursor while the portal is asked; "登陆" stays disabled meanwhile.
    signingIn_ = true;
    // The post runs under the guard; if the guard reports false, SignIn returns at once.
    if (!guard.Request(nullptr, [&] {
            result = PostLogin(PortalHost(), user, FromQ(编辑框_密码->text()), captcha);
        }))
        return;
    signingIn_ = false;
    // On acceptance, onSignedIn_ runs first and the close is then queued. closeEvent ends the
    // program only if signedIn_ does not report a sign-in.
    if (result.accepted()) {
        if (!guard.Run([this] {
                if (onSignedIn_) onSignedIn_();
            }))
            return;
        // Closing waits until this handler has returned.
        QTimer::singleShot(0, this, [this] { close(); });
        PumpEvents();
        return;
    }
    Bytes image;
    // The person cancelled: no failure to tell, a new captcha all the same (the portal may
    // have taken the old one).
    const bool cancelled = result.end == RequestEnd::Cancelled;
    // A failure message carries the portal's reason through WithReason. In either case a new
    // captcha is fetched and the old code cleared, so the next attempt starts with an empty
    // captcha box.
    if (!guard.Run([&] {
            if (!cancelled)
                platform_.MessageBox(WithReason(Gbk("登陆失败,请检查输入是否全部正确!"), result),
                                     box::kOkButton | box::kExclamationIcon | box::kInformationIcon,
                                     Gbk("失败"));
            image = FetchCaptchaPlain(PortalHost());
        }))
        return;
    ShowCaptcha(image);
    编辑框_验证码->clear();
    编辑框_验证码->setFocus();
    // The button is enabled again only on this path, after the new captcha is shown.
    按钮_登录->setEnabled(true);
    PumpEvents();
}

// Every write is attempted even when an earlier one failed: each result is combined with kept
// after the write. If the first write fails, the user and password writes still run and kept stays
// false.
bool LoginWindow::RememberCredentials() {
    const Text previous = ReadSetting(keys::kUser);
    bool kept = true;
    if (选择框_记住密码->isChecked()) {
        kept = WriteSetting(keys::kRemember, "1");
        const Text user = FromQ(编辑框_用户->text());
        kept = WriteSetting(keys::kUser, user) && kept;
        kept = RememberPassword(user, previous, FromQ(编辑框_密码->text())) && kept;
    } else {
        // Only a password that was remembered is looked for in the keyring.
        const bool wasRemembered = ReadSetting(keys::kRemember) == "1";
        kept = WriteSetting(keys::kRemember, "0");
        // On unchecking, a password that was remembered is removed through ForgetPassword for the
        // previous user; otherwise the plain password setting is emptied.
        kept =
            (wasRemembered ? ForgetPassword(previous) : WriteSetting(keys::kPassword, "")) && kept;
    }
    // While the window is closing no label is updated; closeEvent reports a failure in its own
    // message box.
    if (!closing_) TellWherePasswordIsKept(true, kept);
    return kept;
}

// When saving failed, a red warning appears with the settings path as its tooltip, and unsaved_
// marks it. A later successful save clears that warning and toldFile_, so the file notice may show
// again. When the password is kept in the settings file, the checkbox tooltip says so, and the
// label shows that notice at most once until it is reset, and only right after a save.
void LoginWindow::TellWherePasswordIsKept(bool justSaved, bool saved) {
    if (!saved) {
        // A full disk or a read-only file: what the box says is not what the file holds.
        标签_密码位置->setText(U("未能保存账号和密码：无法写入设置文件"));
        标签_密码位置->setToolTip(QString::fromUtf8(Proc().settingsPath.c_str()));
        QPalette p = 标签_密码位置->palette();
        p.setColor(QPalette::WindowText, QColor(0xd0, 0x10, 0x10));
        标签_密码位置->setPalette(p);
        标签_密码位置->show();
        unsaved_ = true;
        return;
    }
    // std::exchange reads unsaved_ and resets it in one step.
    if (std::exchange(unsaved_, false)) {
        标签_密码位置->setPalette(QPalette());
        标签_密码位置->hide();
        toldFile_ = false;
    }
    if (!PasswordKeptInFile()) {
        选择框_记住密码->setToolTip(U("在本机记住账号和密码"));
        return;
    }
    const QString file = QString::fromUtf8(Proc().settingsPath.c_str());
    选择框_记住密码->setToolTip(
        U("密码没有存入系统的密钥环，而是经简单变换后保存在设置文件中：\n") + file +
        U("\n该文件只有您本人（当前用户）可以读取。"));
    if (!justSaved || toldFile_) return;
    toldFile_ = true;
    标签_密码位置->setText(U("密码保存在设置文件中，仅本用户可读"));
    标签_密码位置->setToolTip(选择框_记住密码->toolTip());
    标签_密码位置->show();
}

// closing_ turns any later close into a plain accept. The first close saves the remember settings,
// reports a failure in a message box, and ends the program unless signedIn_ exists and returns
// true.
void LoginWindow::closeEvent(QCloseEvent* e) {
    if (closing_) {
        e->accept();
        return;
    }
    closing_ = true;
    if (!RememberCredentials())
        platform_.MessageBox(Gbk("未能保存账号和密码：无法写入设置文件。"),
                             box::kOkButton | box::kExclamationIcon, Gbk("记住密码"));
    e->accept();
    if (!(signedIn_ && signedIn_())) platform_.EndProgram();
}

void LoginWindow::keyPressEvent(QKeyEvent* e) {
    // Only when the window itself has the focus; Enter in the account or password box
    // reaches here too and must do nothing.
    QWidget* focus = focusWidget();
    if (IsEnter(e) && (focus == nullptr || focus == this)) {
        if (按钮_登录->isEnabled()) SignIn();
        return;
    }
    if (e->key() == Qt::Key_Escape) return; // Esc does not close this window
    QWidget::keyPressEvent(e);
}

// Enter on these two widgets is consumed whether or not a sign-in starts.
bool LoginWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (watched == 编辑框_验证码 || watched == 选择框_记住密码)) {
        if (IsEnter(static_cast<QKeyEvent*>(e))) {
            if (按钮_登录->isEnabled()) SignIn();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Runs on every move and resize: the banner spans the window's width, and the checkbox is placed
// relative to the captcha. With the captcha at y 139 and a 16-pixel checkbox, the checkbox lands
// at 139 + 16 − 9 = 146.
void LoginWindow::PositionChanged() {
    画板_公告->resize(width(), 画板_公告->height());
    选择框_记住密码->move(选择框_记住密码->x(), 画板_验证码->y() + 选择框_记住密码->height() - 9);
}

void LoginWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    PositionChanged();
}

void LoginWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PositionChanged();
    // Pins the version label to the bottom edge: its top is the window height minus its own
    // height.
    标签_版本号->move(标签_版本号->x(), height() - 标签_版本号->height());
}

} // namespace zv
