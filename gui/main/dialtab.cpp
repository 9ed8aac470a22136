/*
 * Builds the dial tab at fixed positions and places calls through the portal. PlaceCall and
 * ConfirmCall first tidy the typed callee with TidyCallee, then PlaceCallTo sends the request
 * under a WindowGuard, writes the call history, tells the host and shows the outcome. ConfirmCall
 * asks a yes/no question first, worded by who asked for the call, and asking_ marks that question
 * as open. The keypad, the two-mode delete button and Enter in the callee box all work on the same
 * edit box, while ShowOverview and the balance methods let the host fill the labels after a
 * refresh.
 */
#include "gui/main/dialtab.h"

#include "gui/base/guard.h"
#include "gui/base/keyclick.h"
#include "gui/base/widgets.h"
#include "gui/main/balancewatch.h"
#include "gui/main/outcome.h"
#include "gui/main/page.h"
#include "net/phonenumber.h"
#include "portal/operations.h"
#include "store/callhistory.h"
#include "store/clock.h"
#include "store/phonebook.h"
#include "store/settings.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zv {

namespace {
// Kept whatever becomes of the window meanwhile: the call went out.
bool RecordCall(const Text& caller, const Text& callee, Verdict verdict) {
    // The sign-in page in place of the answer: the portal placed nothing.
    const CallOutcome outcome = verdict == Verdict::Accepted ? CallOutcome::Accepted
                                : verdict == Verdict::Refused || verdict == Verdict::SignedOut
                                    ? CallOutcome::Refused
                                    : CallOutcome::Unknown;
    // Cancelled, timed-out and other verdicts become Unknown; the contact name is looked up in the
    // phone book at the time of recording, and the result is whether the history took the entry.
    return CallHistory(Proc().callHistoryPath)
        .Add({LocalTimeText(Now()), caller, callee,
              ContactNameFor(PhoneBook(Proc().phoneBookPath).List(), callee), outcome});
}
} // namespace

DialTab::DialTab(QWidget* parent, Platform& platform, TabHost& host)
    : QWidget(parent), platform_(platform), host_(host) {
    // Every group and widget gets a fixed rectangle in pixels, captions at the left and value
    // labels right after them.
    分组框_基本信息 = Group(this, "分组框9", "基本信息", OnPage(5, 28, 285, 77));
    Caption(分组框_基本信息, "您好:", {10, 22, 34, 18});
    标签_客户名称 = ValueLabel(分组框_基本信息, "标签_客户名称", {44, 22, 100, 18});
    Caption(分组框_基本信息, "余额:", {150, 22, 34, 18});
    标签_余额 = ValueLabel(分组框_基本信息, "标签_余额", {184, 22, 96, 18});
    Caption(分组框_基本信息, "赠送通话时间:", {10, 48, 82, 18});
    标签_赠送通话时间 = ValueLabel(分组框_基本信息, "标签_赠送通话时间", {92, 48, 54, 18});
    Caption(分组框_基本信息, "已用赠送时间:", {150, 48, 82, 18});
    标签_已用赠送时间 = ValueLabel(分组框_基本信息, "标签_已用赠送时间", {232, 48, 50, 18});

    分组框_在线拨打 = Group(this, "分组框7", "在线拨打电话", OnPage(5, 115, 285, 101));
    QLabel* caller = Caption(分组框_在线拨打, "主叫号码:", {10, 22, 58, 18});
    组合框_主叫号码 = Make<ElidingComboBox>(分组框_在线拨打, "组合框_主叫号码", {68, 20, 148, 22});
    NameByLabel(caller, 组合框_主叫号码);
    按钮_刷新 = Button(分组框_在线拨打, "按钮_刷新", "刷新显示", {222, 19, 56, 24});
    QLabel* callee = Caption(分组框_在线拨打, "被叫号码:", {10, 50, 58, 18});
    编辑框_被叫号码 = Make<QLineEdit>(分组框_在线拨打, "编辑框_被叫号码", {68, 48, 148, 22});
    NameByLabel(callee, 编辑框_被叫号码);
    按钮_删除号码 = Button(分组框_在线拨打, "按钮_删除号码", "←", {222, 47, 56, 24});
    // The delete button starts as the arrow, so its accessible name is set here and again after
    // every mode change.
    NameDeleteButton();
    按钮_拨打 = Button(分组框_在线拨打, "按钮_拨打", "拨号", {68, 74, 70, 22});
    按钮_电话簿 = Button(分组框_在线拨打, "按钮_电话簿", "电话簿", {146, 74, 70, 22});

    分组框_拨号盘 = Group(this, "分组框8", "拨号盘", OnPage(5, 222, 285, 253));
    struct Key {
        QPushButton** member;
        const char* name;
        const char* caption;
        const char* spoken; // what a screen reader calls a key that is no digit
    };
    const Key keys[] = {
        {&按钮_1, "按钮_1", "1", nullptr}, {&按钮_2, "按钮_2", "2", nullptr},
        {&按钮_3, "按钮_3", "3", nullptr}, {&按钮_4, "按钮_4", "4", nullptr},
        {&按钮_5, "按钮_5", "5", nullptr}, {&按钮_6, "按钮_6", "6", nullptr},
        {&按钮_7, "按钮_7", "7", nullptr}, {&按钮_8, "按钮_8", "8", nullptr},
        {&按钮_9, "按钮_9", "9", nullptr}, {&按钮_星号, "按钮_星号", "*", "星号"},
        {&按钮_0, "按钮_0", "0", nullptr}, {&按钮_警号, "按钮_警号", "#", "井号"},
    };
    // Lays the 12 keys out 3 to a row in the order of keys: i = 10, the 0, lands at row 3, column
    // 1, which is x 117, y 192.
    for (int i = 0; i < 12; ++i) {
        const int row = i / 3, col = i % 3;
        QPushButton* key = Button(分组框_拨号盘, keys[i].name, keys[i].caption,
                                  {37 + col * 80, 24 + row * 56, 50, 50});
        // NoFocus keeps the focus in the callee box while keys are clicked, so the eventFilter
        // still sees Enter there.
        key->setFocusPolicy(Qt::NoFocus);
        QFont f = key->font();
        f.setPointSize(f.pointSize() + 5);
        f.setBold(true);
        key->setFont(f);
        // Digits are read as they are; only * and # get a spoken name.
        if (keys[i].spoken) key->setAccessibleName(U(keys[i].spoken));
        *keys[i].member = key;
    }

    for (QPushButton* key : keypad())
        connect(key, &QPushButton::clicked, this, [this, key] { AppendKey(key); });
    connect(按钮_拨打, &QPushButton::clicked, this, [this] { PlaceCall(); });
    connect(按钮_删除号码, &QPushButton::clicked, this, [this] { DeleteClicked(); });
    connect(按钮_电话簿, &QPushButton::clicked, this, [this] { host_.ShowPhoneBook(); });
    connect(按钮_刷新, &QPushButton::clicked, this, [this] { Refresh(); });
    // The filter catches Enter in the callee box and a right-button release on the delete button.
    编辑框_被叫号码->installEventFilter(this);
    按钮_删除号码->installEventFilter(this);
    编辑框_被叫号码->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(编辑框_被叫号码, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { CalleeMenu()->popup(编辑框_被叫号码->mapToGlobal(at)); });
}

QMenu* DialTab::CalleeMenu() {
    QMenu* menu = 编辑框_被叫号码->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("calleeMenu"));
    // A new menu is built for every request, and each is deleted once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    MenuItem(menu, "通话记录", this, [this] { host_.ShowHistory(); });
    return menu;
}

void DialTab::ShowOverview(const AccountOverview& o) {
    标签_客户名称->setText(ToQ(o.customerName));
    标签_余额->setText(ToQ(o.balance));
    标签_赠送通话时间->setText(ToQ(o.freeMinutes));
    标签_已用赠送时间->setText(ToQ(o.usedMinutes));
    组合框_主叫号码->clear();
    int position = 0;
    // Each item's data is its position counting from 1, in the overview's order.
    for (const ForwardingNumber& n : o.forwardingNumbers)
        组合框_主叫号码->addItem(ToQ(n.number), ++position);
    // The first number is selected when there is one; with none the combo box stays unselected.
    组合框_主叫号码->setCurrentIndex(组合框_主叫号码->count() > 0 ? 0 : -1);
}

void DialTab::ShowBalanceLow(bool low) {
    if (low) {
        QPalette p;
        p.setColor(QPalette::WindowText, BalanceWatch::LowColour());
        标签_余额->setPalette(p);
    } else {
        // A palette that sets nothing: the label takes its parent's again.
        标签_余额->setPalette(QPalette());
    }
}

void DialTab::ShowDaysLeft(const QString& text) {
    标签_余额->setToolTip(text);
}

QString DialTab::CustomerName() const {
    return 标签_客户名称->text();
}

void DialTab::PutCallee(const QString& number) {
    // As the portal takes it, where it can be dialled; else as given, and dialling says why.
    const Text dialable = NormalizedNumber(FromQ(number));
    编辑框_被叫号码->setText(dialable.empty() ? number : ToQ(dialable));
}

bool DialTab::TidyCallee(Text& number) {
    const QString written = 编辑框_被叫号码->text();
    number.clear();
    // An empty box is no error: number stays empty, and PlaceCallTo then dials nothing and returns
    // kFailed.
    if (written.isEmpty()) return true;
    number = NormalizedNumber(FromQ(written));
    if (number.empty()) {
        WindowGuard guard(this);
        // When the window is gone after the message box, the method returns without touching the
        // focus.
        if (!guard.Run([&] {
                platform_.MessageBox(
                    Gbk("无法拨打“") + FromQ(written) +
                        Gbk("”：号码只能由数字和“-”“*”“#”组成，开头可以是“+86”或“0086”。"),
                    box::kOkButton | box::kExclamationIcon, Gbk("无法拨打"));
            }))
            return false;
        编辑框_被叫号码->setFocus();
        return false;
    }
    // What goes to the portal is what the box shows.
    if (ToQ(number) != written) 编辑框_被叫号码->setText(ToQ(number));
    return true;
}

void DialTab::FocusCallee() {
    编辑框_被叫号码->setFocus();
}

void DialTab::AllowTypedCaller() {
    组合框_主叫号码->setEditable(true);
    // A typed caller number is sent as typed; Enter does not make it a forwarding number.
    组合框_主叫号码->setInsertPolicy(QComboBox::NoInsert);
    组合框_主叫号码->lineEdit()->setAccessibleName(U("输入主叫号码"));
}

void DialTab::Refresh() {
    WindowGuard guard(this);
    PortalResult refreshed;
    // The outcome is told only when the guard reports the tab still there after the request.
    if (guard.Request(按钮_刷新, [&] { refreshed = host_.RefreshAccountOverview(); }))
        host_.TellRefresh(refreshed);
}

DialOutcome DialTab::PlaceCall() {
    Text number;
    return TidyCallee(number) ? PlaceCallTo(number) : DialOutcome::kFailed;
}

DialOutcome DialTab::PlaceCallTo(const Text& callee) {
    DialOutcome outcome = DialOutcome::kFailed; // nothing to dial
    if (!callee.empty()) {
        WindowGuard guard(this);
        PortalResult result;
        // Caller and customer id are read before the request, so edits while it runs do not change
        // this call.
        const Text caller = FromQ(组合框_主叫号码->currentText());
        const Text customerId = host_.CustomerId();
        const bool stayed = guard.Request(按钮_拨打, [&] {
            result = PlaceCallRequest(PortalHost(), customerId, caller, callee);
        });
        // A call cancelled before it went out was never placed.
        const bool placed =
            !(result.end == RequestEnd::Cancelled && result.verdict == Verdict::Refused);
        // recorded is true for a call never placed: the history owed nothing.
        const bool recorded = !placed || RecordCall(caller, callee, result.verdict);
        outcome = DialOutcomeOf(result);
        // The history is written even when the window is gone; the host and the message box follow
        // only while it stays.
        if (!stayed) return outcome;
        host_.CallPlaced(callee, outcome, recorded);
        static const OutcomeWords kCall{"拨打成功，请等待接听电话！",
                                        box::kOkButton | box::kInformationIcon,
                                        "成功",
                                        "拨打结果未知，请勿重复拨打，请稍候留意来电",
                                        "拨打失败，请检查！",
                                        box::kOkButton | box::kStopIcon,
                                        ""};
        // A lapsed sign-in placed nothing; the person places the call again once signed in.
        const bool lapsed = result.verdict == Verdict::SignedOut;
        // Focus returns to the callee box only when the outcome was shown and the sign-in had not
        // lapsed.
        if (!guard.Run([&] { TellOutcome(platform_, host_, result, kCall); }) || lapsed)
            return outcome;
    }
    编辑框_被叫号码->setFocus();
    return outcome;
}

DialAnswer DialTab::ConfirmCall(const DialAsker& asker) {
    Text number;
    if (!TidyCallee(number)) return {DialOutcome::kFailed};
    // The window came forward by itself for a link or a program: an Enter meant for another
    // program must not place the call, so No is the default.
    const bool handed = asker.from != DialAsker::From::kPerson;
    Text question = Gbk("确认拨打？");
    if (asker.from == DialAsker::From::kLink)
        question = Gbk("确认拨打链接中的号码 ") + number + Gbk("？");
    else if (asker.from == DialAsker::From::kProgram)
        question =
            Gbk("程序") + asker.program + Gbk("请求拨打号码 ") + number + Gbk("。\n确认拨打？");
    const int style =
        box::kYesNoButtons | box::kInformationIcon | (handed ? box::kSecondButtonDefault : 0);
    WindowGuard guard(this);
    int answer = kNo;
    bool trust = false;
    // asking_ marks the question as open for as long as the box is shown.
    asking_ = true;
    if (!guard.Run([&] {
            answer = asker.offerTrust ? platform_.MessageBoxWithCheck(
                                            question, style, Gbk("以后不再询问此程序"), trust)
                                      : platform_.MessageBox(question, style);
        }))
        return {};
    asking_ = false;
    // Yes places the number the question was about, whatever reached the box meanwhile.
    DialAnswer result;
    // number is the callee tidied before the question, so edits made while it was open are not
    // dialled; on No the result stays default-constructed.
    if (answer == kYes) result = {PlaceCallTo(number), trust};
    // Runs on both answers, but only while the window lives; the call placed on Yes may have ended
    // it.
    if (guard.alive()) host_.DialQuestionClosed();
    return result;
}

void DialTab::AppendKey(const QPushButton* key) {
    // The key always goes to the end, wherever the cursor was, with no selection made.
    编辑框_被叫号码->end(false);
    编辑框_被叫号码->insert(key->text());
    PlayKeyClick();
}

void DialTab::DeleteClicked() {
    // The caption is the mode: the arrow removes the last character, the circle clears the box.
    if (按钮_删除号码->text() == U("←")) {
        // One byte less; the box normally holds one-byte characters only.
        Text bytes = FromQ(编辑框_被叫号码->text());
        // E.g. "1234" becomes "123"; an empty box stays empty.
        if (!bytes.empty()) bytes.pop_back();
        编辑框_被叫号码->setText(ToQ(bytes));
    } else {
        编辑框_被叫号码->clear();
    }
}

void DialTab::DeleteRightReleased() {
    // Each right-button release switches between the two modes.
    按钮_删除号码->setText(按钮_删除号码->text() == U("◎") ? U("←") : U("◎"));
    NameDeleteButton();
}

void DialTab::NameDeleteButton() {
    // The arrow and the circle say nothing read aloud: what a click does.
    按钮_删除号码->setAccessibleName(按钮_删除号码->text() == U("◎") ? U("清空被叫号码")
                                                                     : U("删除最后一位"));
}

bool DialTab::eventFilter(QObject* watched, QEvent* e) {
    if (watched == 编辑框_被叫号码 && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Not while a call started here still waits for the portal.
            if (按钮_拨打->isEnabled()) ConfirmCall();
            return true;
        }
    }
    if (watched == 按钮_删除号码 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        // Consumed here; a left click still reaches DeleteClicked through clicked.
        DeleteRightReleased();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

std::vector<QPushButton*> DialTab::keypad() const {
    // Row by row, as the keypad is laid out; the constructor's connect loop takes the pointers
    // from here.
    return {按钮_1, 按钮_2, 按钮_3, 按钮_4,    按钮_5, 按钮_6,
            按钮_7, 按钮_8, 按钮_9, 按钮_星号, 按钮_0, 按钮_警号};
}

} // namespace zv
