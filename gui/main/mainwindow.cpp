#include "gui/main/mainwindow.h"

#include "gui/base/guard.h"
#include "gui/base/skinlib.h"
#include "gui/base/widgets.h"
#include "net/charset.h"
#include "portal/account.h"
#include "portal/banner.h"
#include "portal/endpoints.h"
#include "portal/spending.h"
#include "store/autostart.h"
#include "store/callers.h"
#include "store/clock.h"
#include "store/settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <malloc.h>
#include <utility>

namespace zv {

MainWindow::MainWindow(Platform& platform, const QStringList& arguments, Build build)
    : platform_(platform), arguments_(arguments) {
    setObjectName(QStringLiteral("MainWindow"));
    ApplySavedSkin();
    setWindowTitle(U("Zorvane系统-") + ToQ(SiteHost()));
    setWindowIcon(ProgramIcon());
    // "/free" counts only as the first argument, exactly so written.
    freeMode = arguments.size() > 1 && arguments.at(1) == QStringLiteral("/free");
    // Set once, before the window first exists: the windows that belong to it are tied to the
    // native window it has then.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint |
                   (freeMode ? Qt::WindowMaximizeButtonHint : Qt::Widget));

    tray = new QSystemTrayIcon(windowIcon(), this);
    tray->setObjectName(QStringLiteral("tray"));
    tray->setToolTip(windowTitle());
    connect(tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger)
            OnTrayEvent(TrayEvent::LeftReleased);
        else if (r == QSystemTrayIcon::DoubleClick)
            OnTrayEvent(TrayEvent::DoubleClicked);
        else if (r == QSystemTrayIcon::Context)
            OnTrayEvent(TrayEvent::Menu);
    });
    if (build == Build::Whole) BuildContents();
}

void MainWindow::BuildContents() {
    if (built_) return;
    built_ = true;
    BuildMenu();
    QWidget* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    选择夹 = Make<QTabWidget>(client, "选择夹", {1, 0, 295, 481});
    dialTab = new DialTab(选择夹, platform_, *this);
    accountTab = new AccountTab(选择夹);
    settingsTab = new SettingsTab(选择夹, platform_, *this);
    plans = std::make_unique<PlanKeeper>(platform_, *this, *accountTab, *settingsTab, settingsTab,
                                         menuPlans, [this] { return signedIn_ && !login_; });
    选择夹->addTab(dialTab, U("在线拨打"));
    选择夹->addTab(accountTab, U("账户信息"));
    选择夹->addTab(settingsTab, U("Zorvane设置"));
    选择夹->setAccessibleName(U("选项卡页面"));

    图形按钮_皮肤 = Make<QPushButton>(this, "图形按钮1", {275, 2, 14, 14});
    图形按钮_皮肤->setFlat(true);
    图形按钮_皮肤->setFocusPolicy(Qt::NoFocus);
    图形按钮_皮肤->setToolTip(U("更换皮肤"));
    图形按钮_皮肤->setAccessibleName(U("更换皮肤"));
    图形按钮_皮肤->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid #6a8bb8;border-radius:3px;"
                       "background:qlineargradient(x1:0,y1:0,x2:1,y2:1,stop:0 #f5b041,stop:0.5 "
                       "#5dade2,stop:1 #58d68d);}"));
    图形按钮_皮肤->raise();
    connect(图形按钮_皮肤, &QPushButton::clicked, this, [this] { OpenSkinWindow(); });

    时钟_防止退出 = new QTimer(this);
    时钟_防止退出->setObjectName(U("时钟_防止退出"));
    时钟_防止退出->setInterval(300000);
    时钟_优化内存 = new QTimer(this);
    时钟_优化内存->setObjectName(U("时钟_优化内存"));
    时钟_优化内存->setInterval(5000);
    时钟_更新公告 = new QTimer(this);
    时钟_更新公告->setObjectName(U("时钟_更新公告"));
    时钟_更新公告->setInterval(600000);
    connect(时钟_防止退出, &QTimer::timeout, this, [this] { TickKeepAlive(); });
    connect(时钟_优化内存, &QTimer::timeout, this, [this] { TickTrimMemory(); });
    connect(时钟_更新公告, &QTimer::timeout, this, [this] { TickBanner(); });

    balanceWatch = std::make_unique<BalanceWatch>(
        platform_, [this](bool low) { dialTab->ShowBalanceLow(low); }, [this] { BringForward(); });
    portalWatch = std::make_unique<PortalWatch>(platform_, [this] { OpenSelfTest(); });
    handOver_ = std::make_unique<HandOver>(
        this, platform_, *dialTab, [this] { 选择夹->setCurrentWidget(dialTab); },
        [this] { BringForward(); }, [this] { return ReadyToDial(); });

    const int menuHeight = menuBar()->sizeHint().height();
    if (freeMode) {
        dialTab->AllowTypedCaller();
        setMinimumSize(160, 120);
        resize(kClientWidth, kClientHeight + menuHeight);
    } else {
        setFixedSize(kClientWidth, kClientHeight + menuHeight);
    }
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }

    时钟_防止退出->start();
    时钟_优化内存->start();
    时钟_更新公告->start();
}

MainWindow::~MainWindow() {
    if (plans && plans->manager()) delete plans->manager();
    if (login_) delete login_.data();
    if (skin_) delete skin_.data();
    if (history_) delete history_.data();
    if (phoneBook_) {
        if (AddContactWindow* add = phoneBook_->addWindow()) delete add;
        delete phoneBook_.data();
    }
}

namespace {
// Each of these windows exists at most once: opening it again brings the one there is forward.
template <typename Window, typename Make> Window* OpenOnce(QPointer<Window>& window, Make make) {
    if (!window) {
        window = make();
        window->show();
    }
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
}
} // namespace

SkinWindow* MainWindow::OpenSkinWindow() {
    return OpenOnce(
        skin_, [this] { return new SkinWindow(QCursor::pos(), 图形按钮_皮肤->width(), this); });
}

AboutWindow* MainWindow::OpenAbout() {
    return OpenOnce(about_, [this] { return new AboutWindow(this); });
}

PhoneBookWindow* MainWindow::OpenPhoneBook() {
    return OpenOnce(phoneBook_, [this] {
        return new PhoneBookWindow(platform_, this, dialTab->CustomerName(),
                                   [this](const QString& number) { dialTab->PutCallee(number); });
    });
}

HistoryWindow* MainWindow::OpenHistory() {
    // Calls the history could not take are told there, once, rather than while dialling.
    const int unrecorded = std::exchange(unrecordedCalls_, 0);
    HistoryWindow* w = OpenOnce(history_, [this] {
        return new HistoryWindow(platform_, this, [this](const QString& number) {
            dialTab->PutCallee(number);
            选择夹->setCurrentWidget(dialTab);
            OnTrayEvent(TrayEvent::LeftReleased);
            dialTab->FocusCallee();
        });
    });
    w->TellUnrecorded(unrecorded);
    return w;
}

BalanceAlertWindow* MainWindow::OpenBalanceAlert() {
    return OpenOnce(balanceAlert_, [this] {
        return new BalanceAlertWindow(platform_, this, [this] {
            balanceWatch->Recolour();
            if (trend_) trend_->Show(TrendValues());
        });
    });
}

TrendWindow* MainWindow::OpenTrend() {
    return OpenOnce(trend_, [this] { return new TrendWindow(platform_, this, TrendValues()); });
}

SelfTestWindow* MainWindow::OpenSelfTest() {
    SelfTestWindow* w = OpenOnce(selfTest_, [this] { return new SelfTestWindow(platform_, this); });
    QPointer<SelfTestWindow> opened = w;
    // After the menu's handler: the check waits for the portal.
    QTimer::singleShot(0, w, [opened] {
        if (opened) (void)opened->Check();
    });
    return w;
}

void MainWindow::ForgetTrustedCallersAsked() {
    const TextList trusted = TrustedCallers();
    if (trusted.empty()) {
        platform_.MessageBox(Gbk("没有拨号时不再询问的程序。"),
                             box::kOkButton | box::kInformationIcon, Gbk("不再询问的程序"));
        return;
    }
    Text list;
    for (const Text& t : trusted)
        list += "  " + Utf8ToGbkLossy(t) + "\n";
    if (platform_.MessageBox(Gbk("以下程序请求拨号时不再询问：\n") + list +
                                 Gbk("\n清除后，这些程序拨号前都要再经您确认。清除吗？"),
                             box::kYesNoButtons | box::kQuestionIcon,
                             Gbk("不再询问的程序")) == kYes)
        ForgetTrustedCallers();
}

TrendWindow::Values MainWindow::TrendValues() const {
    return {ReadingsFile(Proc().readingsPath).List(), LowBalanceThreshold(), Now()};
}

void MainWindow::TakeReading(const AccountOverview& overview) {
    const std::time_t now = Now();
    const ReadingsFile file(Proc().readingsPath);
    const std::optional<ReadingValues> values = ReadingValuesOf(overview);
    if (values) file.Record(*values, now);
    std::vector<Reading> readings;
    const bool known = values && file.Read(readings);
    const std::optional<long long> days = known ? DaysLeft(readings, now) : std::nullopt;
    dialTab->ShowDaysLeft(known ? ToQ(DaysLeftText(days)) : QString());
    balanceWatch->Check(overview.balance, days);
    if (history_) history_->Reload();
    if (trend_ && known) trend_->Show({std::move(readings), LowBalanceThreshold(), now});
}

void MainWindow::BuildMenu() {
    menuProgram = menuBar()->addMenu(U("程序(&P)"));
    menuProgram->setObjectName(U("程序(&P)"));
    auto item = [this](const char* caption, std::function<void()> action) {
        MenuItem(menuProgram, caption, this, std::move(action));
    };
    item("主页(&H)", [this] { OpenInBrowser(platform_, HttpAddress(SiteHost(), paths::kHome)); });
    item("充值(&P)", [this] { OpenInBrowser(platform_, HttpAddress(SiteHost(), paths::kPay)); });
    menuProgram->addSeparator();
    item("号码选择(&R)",
         [this] { OpenInBrowser(platform_, HttpAddress(SiteHost(), paths::kNumberSelection)); });
    item("切换账号(&C)", [this] { OpenLoginWindow(); });
    menuPlans = menuProgram->addMenu(U("呼转方案(&F)"));
    menuPlans->setObjectName(U("菜单_呼转方案"));
    menuPlans->menuAction()->setObjectName(U("呼转方案(&F)"));
    menuProgram->addSeparator();
    item("通话记录(&L)", [this] { OpenHistory(); });
    item("余额走势(&T)...", [this] { OpenTrend(); });
    item("余额提醒(&B)...", [this] { OpenBalanceAlert(); });
    item("检查门户(&K)...", [this] { OpenSelfTest(); });
    item("不再询问的程序(&D)...", [this] { ForgetTrustedCallersAsked(); });
    // Starting with the desktop is an autostart entry, there or not; the item shows which.
    QAction* autostart = menuProgram->addAction(U("开机时启动"));
    autostart->setObjectName(U("开机时启动"));
    autostart->setCheckable(true);
    connect(menuProgram, &QMenu::aboutToShow, autostart,
            [autostart] { autostart->setChecked(AutostartEnabled(AutostartPath())); });
    connect(autostart, &QAction::triggered, this, [this, autostart](bool on) {
        if (!SetAutostart(AutostartPath(), on,
                          QCoreApplication::applicationFilePath().toStdString()))
            platform_.MessageBox(Gbk("无法更改开机时启动的设置。"),
                                 box::kOkButton | box::kExclamationIcon);
        autostart->setChecked(AutostartEnabled(AutostartPath()));
    });
    menuProgram->addSeparator();
    item("关于Zorvane(&A)", [this] { OpenAbout(); });
    menuProgram->addSeparator();
    item("退出(&Q)", [this] { close(); });
}

void MainWindow::Start() {
    QTimer::singleShot(0, this, [this] { tray->show(); });
    // A Wayland compositor ties a window to the one it belongs to only when that one is on
    // the screen already, and gives the keyboard to the window that came last: the main window
    // comes first there. X11 window managers tie them whatever comes first, so the login
    // window need not wait for the main window's contents.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        BuildContents();
        show();
    }
    OpenLoginWindow();
    BuildContents(); // when the login window ended before it got to the screen
    setFocus();
    QCoreApplication::processEvents();
    // After the start-up has returned: a message box must not hold it up.
    QTimer::singleShot(0, this, [this] { handOver_->TakeArguments(arguments_); });
}

void MainWindow::TakeArguments(const QStringList& arguments, const ActivationToken& token) {
    BuildContents(); // a later start may hand over while the login window is still coming up
    BringForward(token);
    handOver_->TakeArguments(arguments);
}

void MainWindow::BringForward(const ActivationToken& token) {
    OnTrayEvent(TrayEvent::LeftReleased);
    ComeForward(login_ ? static_cast<QWidget*>(login_.data()) : this, token);
}

void MainWindow::DialForProgram(const Text& number, const Caller& caller,
                                std::function<void(DialOutcome)> done) {
    BuildContents();
    handOver_->TakeFromProgram(number, caller, std::move(done));
}

bool MainWindow::OpenByAction(const QString& action) {
    BuildContents();
    if (action == QLatin1String("phone-book")) return OpenPhoneBook() != nullptr;
    if (action == QLatin1String("history")) return OpenHistory() != nullptr;
    return false;
}

QStringList MainWindow::PlanNames(QString& active) {
    BuildContents();
    QStringList names;
    for (const ForwardPlan& p : plans->Plans())
        names << ToQ(p.name);
    active = ToQ(plans->ActivePlan());
    return names;
}

void MainWindow::SwitchPlanForProgram(const QString& name,
                                      std::function<void(const ServiceAnswer&)> done) {
    BuildContents();
    const Text plan = FromQ(name);
    const auto& all = plans->Plans();
    // A name nobody saved is the asking program's mistake: it is told, the person is not.
    if (std::none_of(all.begin(), all.end(), [&](const ForwardPlan& p) { return p.name == plan; }))
        return done({QLatin1String(errors::kNoSuchPlan), name, {}});
    BringForward();
    WindowGuard guard(this);
    SwitchOutcome outcome = SwitchOutcome::Failed;
    if (!guard.Run([&] { outcome = plans->SwitchAsking(plan); })) return;
    auto said = [&](const char* word) { done({{}, {}, QString::fromLatin1(word)}); };
    switch (outcome) {
    case SwitchOutcome::Switched:
        return said("switched");
    case SwitchOutcome::Declined:
        return said("declined");
    case SwitchOutcome::Cancelled:
        return said("cancelled");
    case SwitchOutcome::Unknown:
        return said("unknown");
    case SwitchOutcome::Failed:
        return said("failed");
    case SwitchOutcome::NoSuchPlan:
        return done({QLatin1String(errors::kNoSuchPlan), name, {}});
    case SwitchOutcome::Busy:
        return done({QLatin1String(errors::kBusy), U("正在切换呼转方案"), {}});
    case SwitchOutcome::Lapsed:
    case SwitchOutcome::NotSignedIn:
        break;
    }
    done({QLatin1String(errors::kNotSignedIn), U("客户端尚未登录"), {}});
}

void MainWindow::DialQuestionClosed() {
    handOver_->QuestionClosed();
}

LoginWindow* MainWindow::OpenLoginWindow(const Text& account) {
    if (login_) {
        login_->raise();
        login_->activateWindow();
        return login_;
    }
    login_ = new LoginWindow(
        platform_, [this] { SignedInNow(); }, [this] { return signedIn_; }, this);
    // A number handed over meanwhile is asked about once the window has gone after a sign-in.
    connect(login_, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!signedIn_ || login_) return;
            FocusForWork();
            WindowGuard guard(this);
            if (justSignedIn_) {
                justSignedIn_ = false;
                if (!guard.Run([this] { balanceWatch->TellUntold(); })) return;
                if (!guard.Run([this] { portalWatch->TellUntold(); })) return;
            }
            if (!guard.Run([this] { handOver_->AskWaiting(); })) return;
            plans->SignedIn();
        });
    });
    std::function<void()> shown;
    if (!built_) {
        shown = [this] {
            // Sends the window to the screen before the contents are built.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::ExcludeSocketNotifiers);
            BuildContents();
        };
    }
    QPointer<LoginWindow> opened = login_;
    opened->Open(account, shown);
    return opened;
}

void MainWindow::SignedInNow() {
    if (login_) account_ = login_->Account();
    WindowGuard guard(this);
    PortalResult refreshed;
    if (!guard.Request(nullptr, [&] { refreshed = RefreshAccountOverview(); })) return;
    signedIn_ = true;
    justSignedIn_ = true;
    settingsTab->SignedIn();
    service_.SignedInChanged(true);
    // The sign-in succeeded without a message: an account page it could not read is told.
    TellRefresh(refreshed);
}

PortalResult MainWindow::RefreshAccountOverview() {
    WindowGuard guard(this);
    AccountOverview overview;
    if (!guard.Run([&] { overview = ReadAccountOverview(PortalHost()); }))
        return {Verdict::Unknown, RequestEnd::Abandoned};
    // A page that did not arrive or convert leaves everything as it was.
    if (overview.read) {
        dialTab->ShowOverview(overview);
        accountTab->ShowOverview(overview);
        settingsTab->ShowForwardingNumbers(overview.forwardingNumbers);
        TakeReading(overview);
        portalWatch->Check(overview);
        service_.AccountRead(overview, Now());
        plans->Observe(overview);
    }
    return ResultOf(overview);
}

Text MainWindow::CustomerId() const {
    return accountTab->CustomerId();
}

void MainWindow::CallPlaced(const Text& callee, DialOutcome outcome, bool recorded) {
    service_.CallPlaced(callee, outcome);
    handOver_->CallPlaced(callee, outcome);
    if (!recorded) ++unrecordedCalls_;
    if (!history_) return;
    history_->Reload();
    history_->TellUnrecorded(std::exchange(unrecordedCalls_, 0));
}

void MainWindow::TellRefresh(const PortalResult& refreshed) {
    // A page that may have changed, where the desktop shows no notices; after a sign-in, once
    // the login window has gone.
    if (refreshed.accepted() && !login_) portalWatch->TellUntold();
    // A refresh the person cancelled, or the program's end, needs no word.
    if (refreshed.accepted() || refreshed.end == RequestEnd::Abandoned ||
        refreshed.end == RequestEnd::Cancelled)
        return;
    // Right after a sign-in, with the login window still open, the sign-in page is no lapse to
    // sign in again from, only a page that could not be read.
    if (refreshed.verdict == Verdict::SignedOut && !login_) {
        SignInLapsed();
        return;
    }
    platform_.MessageBox(WithReason(Gbk("刷新失败，未能读取帐户信息"), refreshed),
                         box::kOkButton | box::kExclamationIcon, Gbk("刷新失败"));
}

void MainWindow::SignInLapsed() {
    // One lapse, one message: an operation and the refresh after it may both meet the sign-in
    // page, and while the login window is open the person is signing in again already.
    service_.SignedInChanged(false);
    if (tellingLapse_) return;
    if (login_) {
        OpenLoginWindow();
        return;
    }
    tellingLapse_ = true;
    WindowGuard guard(this);
    if (!guard.Run([this] {
            platform_.MessageBox(Gbk("登录已超时，请重新登录"),
                                 box::kOkButton | box::kExclamationIcon, Gbk("登录超时"));
        }))
        return;
    tellingLapse_ = false;
    OpenLoginWindow(account_);
}

void MainWindow::OnTrayEvent(TrayEvent event) {
    BuildContents();
    if (event == TrayEvent::LeftReleased) {
        show();
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        showNormal();
        raise();
        activateWindow();
        if (!login_) FocusForWork();
    } else if (event == TrayEvent::Menu) {
        menuProgram->popup(QCursor::pos() + QPoint(3, 3));
    }
}

void MainWindow::FocusForWork() {
    // On the dialling tab the callee box; on another tab what had the focus there keeps it.
    if (选择夹->currentWidget() == dialTab) dialTab->FocusCallee();
}

void MainWindow::TickTrimMemory() {
    malloc_trim(0);
}

void MainWindow::TickKeepAlive() {
    settingsTab->KeepAlive();
}

void MainWindow::TickBanner() {
    时钟_更新公告->stop();
    UpdateBanner(SiteHost(), Proc().bannerPath);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    hide();
    tray->hide();
    platform_.EndProgram();
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    const QWidget* client = centralWidget();
    if (!client || !选择夹) return;
    const int w = client->width(), h = client->height();
    选择夹->resize(w - 1, h - 选择夹->y() - 5);
    settingsTab->FitBrowser(选择夹->width(), h);
}

void MainWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // Without a notification area nothing could bring a hidden window back.
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QTimer::singleShot(0, this, [this] { hide(); });
    }
}

} // namespace zv
