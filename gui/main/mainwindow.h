// The main window: the frame with its menu, tray icon, timers and the three tabs.
#pragma once

#include "gui/base/activation.h"
#include "gui/base/platform.h"
#include "gui/main/accounttab.h"
#include "gui/main/balancewatch.h"
#include "gui/main/clientservice.h"
#include "gui/main/dialtab.h"
#include "gui/main/handover.h"
#include "gui/main/plankeeper.h"
#include "gui/main/portalwatch.h"
#include "gui/main/settingstab.h"
#include "gui/main/tabhost.h"
#include "gui/windows/aboutwindow.h"
#include "gui/windows/balancealertwindow.h"
#include "gui/windows/historywindow.h"
#include "gui/windows/loginwindow.h"
#include "gui/windows/phonebookwindow.h"
#include "gui/windows/selftestwindow.h"
#include "gui/windows/skinwindow.h"
#include "gui/windows/trendwindow.h"

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <memory>

namespace zv {

// What the notification-area icon reports.
enum class TrayEvent {
    LeftReleased = 1,  // the left button released on the icon
    DoubleClicked = 2, // a left double-click
    Menu = 3,          // the right button released, or the context-menu key
};

class MainWindow : public QMainWindow, public TabHost, public ServiceHost {
  public:
    // LoginFirst builds only the frame and the tray icon and leaves the menu, the tabs and the
    // timers to Start, once the login window is on the screen: the first window a person sees
    // does not wait for the one shown after the sign-in. The program starts so.
    enum class Build { Whole, LoginFirst };
    MainWindow(Platform& platform, const QStringList& arguments, Build build = Build::Whole);
    ~MainWindow() override;

    // The start-up steps after the window exists: tray, login window, the window's contents,
    // focus, and a number to dial from the command line.
    void Start();
    // A later start's command line: brings the window forward, with the launcher's token where
    // the later start had one, and takes a number to dial from a tel: or callto: link.
    void TakeArguments(const QStringList& arguments, const ActivationToken& token = {}) override;
    // Shows the window as a click on the tray icon does, and the login window in front of it;
    // the one in front takes the keyboard with the token.
    void BringForward(const ActivationToken& token = {}) override;
    // What other programs ask, over the session bus or the socket.
    ClientService& service() { return service_; }
    bool ReadyToDial() const override { return signedIn_ && !login_; }
    void DialForProgram(const Text& number, const Caller& caller,
                        std::function<void(DialOutcome)> done) override;
    bool OpenByAction(const QString& action) override;
    QStringList PlanNames(QString& active) override;
    void SwitchPlanForProgram(const QString& name,
                              std::function<void(const ServiceAnswer&)> done) override;

    // Reads the account again; accepted when the account page was read (and the tabs show
    // what it holds). Tells nothing: callers without a message of their own pass the result
    // to TellRefresh, the others fold it into theirs.
    PortalResult RefreshAccountOverview() override;
    // Says that a refresh could not read the account page, and why; or, when the portal
    // answered with its sign-in page, that the sign-in lapsed.
    void TellRefresh(const PortalResult& refreshed) override;
    // The portal answered with its sign-in page: says so once and opens the login window with
    // the account that signed in last. What was asked is not sent again.
    void SignInLapsed() override;
    Text CustomerId() const override;
    void ShowPhoneBook() override { OpenPhoneBook(); }
    void ShowHistory() override { OpenHistory(); }
    void CallPlaced(const Text& callee, DialOutcome outcome, bool recorded) override;
    void DialQuestionClosed() override;
    void ForwardingEdited() override { plans->ForwardingEdited(); }
    void OptionsSent(const ForwardingOptions& options, const PortalResult& result) override {
        plans->OptionsSent(options, result);
    }
    QWidget* HostWindow() override { return this; }
    // True from the first successful sign-in on, for the life of the program.
    bool signedIn() const { return signedIn_; }
    // Opens the login window (start-up and "切换账号(&C)"); at most one exists. An account
    // given replaces the remembered one in the account box.
    LoginWindow* OpenLoginWindow(const Text& account = {});
    LoginWindow* loginWindow() const { return login_; }
    // Opens the phone book, or brings the open one forward.
    PhoneBookWindow* OpenPhoneBook();
    PhoneBookWindow* phoneBook() const { return phoneBook_; }
    SkinWindow* OpenSkinWindow();
    AboutWindow* OpenAbout();
    SkinWindow* skinWindow() const { return skin_; }
    AboutWindow* about() const { return about_; }
    // The call history, or the open one brought forward.
    HistoryWindow* OpenHistory();
    HistoryWindow* history() const { return history_; }
    BalanceAlertWindow* OpenBalanceAlert();
    BalanceAlertWindow* balanceAlert() const { return balanceAlert_; }
    // "余额走势", or the open one brought forward.
    TrendWindow* OpenTrend();
    TrendWindow* trend() const { return trend_; }
    // "检查门户", checking the portal's pages afresh.
    SelfTestWindow* OpenSelfTest();
    SelfTestWindow* selfTest() const { return selfTest_; }
    // "不再询问的程序...": lists the programs that dial without the question, and forgets them
    // on Yes.
    void ForgetTrustedCallersAsked();

    // Handlers of the shell, callable by tests.
    void OnTrayEvent(TrayEvent event);
    void TickTrimMemory();
    void TickKeepAlive();
    void TickBanner();

    QTabWidget* 选择夹 = nullptr;
    DialTab* dialTab = nullptr;
    AccountTab* accountTab = nullptr;
    SettingsTab* settingsTab = nullptr;
    QMenu* menuProgram = nullptr;
    QMenu* menuPlans = nullptr; // "呼转方案", filled by the plans
    // The forwarding plans: their menu, the switch, the plan in force and the schedules. Others
    // switch through plans->SwitchAsking(name) and list plans->Plans().
    std::unique_ptr<PlanKeeper> plans;
    QPushButton* 图形按钮_皮肤 = nullptr;
    QTimer* 时钟_防止退出 = nullptr;
    QTimer* 时钟_优化内存 = nullptr;
    QTimer* 时钟_更新公告 = nullptr;
    QSystemTrayIcon* tray = nullptr;
    bool freeMode = false;
    std::unique_ptr<BalanceWatch> balanceWatch;
    std::unique_ptr<PortalWatch> portalWatch;

    static constexpr int kClientWidth = 296;
    static constexpr int kClientHeight = 486;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    // Everything but the frame and the tray icon; once. Whatever reaches the window from
    // outside before Start got there (the tray icon, a later start) builds them first.
    void BuildContents();
    void BuildMenu();
    void SignedInNow();
    // The keyboard where work goes on: after a sign-in and when the window comes back.
    void FocusForWork();
    // Keeps what a read account page says of the balance and shows what the readings tell.
    void TakeReading(const AccountOverview& overview);
    TrendWindow::Values TrendValues() const;
    Platform& platform_;
    QStringList arguments_;
    bool built_ = false;
    bool signedIn_ = false;
    ClientService service_{*this};
    std::unique_ptr<HandOver> handOver_; // numbers handed over from outside
    int unrecordedCalls_ = 0;            // calls the history file could not take
    bool justSignedIn_ = false;
    Text account_; // the account that signed in last
    bool tellingLapse_ = false;
    QPointer<LoginWindow> login_;
    QPointer<PhoneBookWindow> phoneBook_;
    QPointer<SkinWindow> skin_;
    QPointer<AboutWindow> about_;
    QPointer<HistoryWindow> history_;
    QPointer<BalanceAlertWindow> balanceAlert_;
    QPointer<TrendWindow> trend_;
    QPointer<SelfTestWindow> selfTest_;
};

} // namespace zv
