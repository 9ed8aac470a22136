/*
 * Builds the settings tab: the option lists with their submit button and embedded browser, the
 * forwarding-number list with its edit buttons, the password change, and a blacklist group that
 * stays hidden. Each change to the portal runs inside a WindowGuard request that keeps its button
 * disabled; RefreshAfter then tells the host of the edit and rereads the account. TellChange
 * judges the change from the list box as it stands after that reread and tells the outcome in one
 * message box. Ids, numbers and memos ride in item data as raw bytes, so what is sent back equals
 * what the portal gave.
 */
#include "gui/main/settingstab.h"

#include "gui/base/filters.h"
#include "gui/base/guard.h"
#include "gui/base/widgets.h"
#include "gui/main/outcome.h"
#include "gui/main/page.h"
#include "gui/windows/forwardedit.h"
#include "portal/endpoints.h"
#include "portal/forwardplan.h"
#include "portal/operations.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace zv {

namespace {
// Item data keeps a Text's bytes as they are, whatever GBK can show of them.
QVariant ItemData(const Text& t) {
    // Stored as a QByteArray, a Text comes back from TextOf byte for byte, so ids and numbers
    // compare exactly even where GBK cannot show them.
    return QByteArray(t.data(), static_cast<qsizetype>(t.size()));
}
Text TextOf(const QVariant& v) {
    const QByteArray b = v.toByteArray();
    return Text(b.constData(), static_cast<size_t>(b.size()));
}
} // namespace

SettingsTab::SettingsTab(QWidget* parent, Platform& platform, TabHost& host)
    : QWidget(parent), platform_(platform), host_(host) {
    分组框_基本功能 = Group(this, "分组框2", "基本功能", OnPage(6, 27, 285, 230));
    // boxes and names run parallel to OptionFields by index; OptionFields must not list more than
    // seven fields, in the order OptionBoxes uses, or boxes[i] runs past its array.
    QComboBox** const boxes[] = {&组合框_转接类型,    &组合框_显示方式, &组合框_来电模式,
                                 &组合框_彩铃,        &组合框_接听方式, &组合框_留言,
                                 &组合框_免打扰提示音};
    const char* const names[] = {"组合框_转接类型",    "组合框_显示方式", "组合框_来电模式",
                                 "组合框_彩铃",        "组合框_接听方式", "组合框_留言",
                                 "组合框_免打扰提示音"};
    // Rows start at 20 and step 26 pixels: the seventh row sits at 176 and ends at 198, just above
    // the submit button at 202.
    int y = 20;
    // The lists take the room the captions leave, so "zrv_SetBotherVox1.pcm" fits whole.
    for (size_t i = 0; i < OptionFields().size(); ++i) {
        const OptionField& f = OptionFields()[i];
        QLabel* caption =
            Caption(分组框_基本功能, (Text(f.label) + ":").c_str(), {2, y + 2, 104, 18});
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QComboBox* box = Make<ElidingComboBox>(分组框_基本功能, names[i], {108, y, 172, 22});
        *boxes[i] = box;
        NameByLabel(caption, box);
        for (const OptionChoice& c : f.choices)
            box->addItem(U(c.caption), c.value);
        box->setCurrentIndex(0);
        y += 26;
    }
    按钮_提交设置参数 = Button(分组框_基本功能, "按钮_提交设置参数", "提交", {203, 202, 75, 24});
    按钮_提交设置参数->setAccessibleName(U("提交设置"));
    // Submit, add and blacklist stay disabled until SignedIn enables them.
    按钮_提交设置参数->setEnabled(false);
    互联网浏览器 = Make<BrowserControl>(分组框_基本功能, "互联网浏览器", {0, 21, 285, 209});

    分组框_增加转接号码 =
        Group(this, "分组框_增加转接号码", "转接号码 添加/编辑", OnPage(6, 262, 285, 118));
    QLabel* number = Caption(分组框_增加转接号码, "号码:", {8, 21, 30, 18});
    编辑框_转接号码 = Make<QLineEdit>(分组框_增加转接号码, "编辑框_转接号码", {38, 19, 100, 22});
    NameByLabel(number, 编辑框_转接号码, "转接号码");
    LimitTyping(编辑框_转接号码, 12);
    QLabel* memo = Caption(分组框_增加转接号码, "备注:", {144, 21, 30, 18});
    编辑框_备注 = Make<QLineEdit>(分组框_增加转接号码, "编辑框_备注", {174, 19, 62, 22});
    NameByLabel(memo, 编辑框_备注, "转接号码备注");
    按钮_转接 = Button(分组框_增加转接号码, "按钮_转接", "添加", {240, 18, 40, 24});
    按钮_转接->setAccessibleName(U("添加转接号码"));
    按钮_转接->setEnabled(false);
    列表框_转接号码 = Make<QListWidget>(分组框_增加转接号码, "列表框_转接号码", {8, 46, 150, 66});
    列表框_转接号码->setAccessibleName(U("转接号码列表"));
    TipWhenElided(列表框_转接号码);
    标签_转接备注 = ValueLabel(分组框_增加转接号码, "标签_转接备注", {164, 46, 116, 18});
    按钮_置顶 = Button(分组框_增加转接号码, "按钮_置顶", "置顶", {164, 66, 56, 22});
    按钮_上移 = Button(分组框_增加转接号码, "按钮_上移", "上移", {224, 66, 56, 22});
    按钮_编辑 = Button(分组框_增加转接号码, "按钮_编辑", "编辑", {164, 90, 56, 22});
    按钮_删除 = Button(分组框_增加转接号码, "按钮_删除", "删除", {224, 90, 56, 22});
    按钮_置顶->setAccessibleName(U("置顶转接号码"));
    按钮_上移->setAccessibleName(U("上移转接号码"));
    按钮_编辑->setAccessibleName(U("编辑转接号码"));
    按钮_删除->setAccessibleName(U("删除转接号码"));

    分组框_修改密码 = Group(this, "分组框_修改密码", "修改密码", OnPage(6, 387, 285, 84));
    标签_旧密码 = Caption(分组框_修改密码, "旧密码:", {10, 21, 43, 16}, "标签_旧密码");
    编辑框_旧密码 = Make<QLineEdit>(分组框_修改密码, "编辑框_旧密码", {56, 19, 78, 22});
    标签_新密码 = Caption(分组框_修改密码, "新密码:", {152, 21, 43, 16}, "标签_新密码");
    编辑框_新密码 = Make<QLineEdit>(分组框_修改密码, "编辑框_新密码", {198, 19, 68, 22});
    标签_确认密码 = Caption(分组框_修改密码, "确认密码:", {8, 54, 58, 16}, "标签1");
    编辑框_确认新密码 = Make<QLineEdit>(分组框_修改密码, "编辑框_确认新密码", {66, 52, 68, 22});
    NameByLabel(标签_旧密码, 编辑框_旧密码);
    NameByLabel(标签_新密码, 编辑框_新密码);
    NameByLabel(标签_确认密码, 编辑框_确认新密码, "确认新密码");
    for (QLineEdit* e : {编辑框_旧密码, 编辑框_新密码, 编辑框_确认新密码}) {
        e->setEchoMode(QLineEdit::Password);
        // Each password field takes at most 20 characters, shown masked.
        e->setMaxLength(20);
    }
    按钮_修改密码 = Button(分组框_修改密码, "按钮_修改密码", "确认修改", {160, 50, 64, 26});

    分组框_黑名单 = Group(this, "分组框3", "设置黑名单", OnPage(6, 523, 285, 117));
    标签_黑名单类型 = Caption(分组框_黑名单, "黑名单:", {10, 23, 42, 16}, "标签_转接号码3");
    组合框_黑名单类型 = Make<ElidingComboBox>(分组框_黑名单, "组合框_黑名单类型", {52, 22, 88, 20});
    AddValueItems(组合框_黑名单类型, {{"普通黑名单", 1}, {"WebCall黑名单", 2}, {"语音黑名单", 3}});
    标签_开始字冠 = Caption(分组框_黑名单, "开始字冠:", {141, 24, 53, 16}, "标签17");
    编辑框_开始字冠 = Make<QLineEdit>(分组框_黑名单, "编辑框_开始字冠", {194, 22, 70, 20});
    标签_结束字冠 = Caption(分组框_黑名单, "结束字冠:", {7, 56, 54, 16}, "标签18");
    编辑框_结束字冠 = Make<QLineEdit>(分组框_黑名单, "编辑框_结束字冠", {61, 54, 70, 20});
    标签_黑名单备注 = Caption(分组框_黑名单, "备注:", {131, 56, 29, 16}, "标签_转接号码2");
    编辑框_黑名单备注 = Make<QLineEdit>(分组框_黑名单, "编辑框_黑名单备注", {160, 54, 77, 20});
    按钮_黑名单 = Button(分组框_黑名单, "按钮_黑名单", "添加", {242, 53, 40, 22});
    NameByLabel(标签_黑名单类型, 组合框_黑名单类型, "黑名单类型");
    NameByLabel(标签_开始字冠, 编辑框_开始字冠);
    NameByLabel(标签_结束字冠, 编辑框_结束字冠);
    NameByLabel(标签_黑名单备注, 编辑框_黑名单备注, "黑名单备注");
    按钮_黑名单->setAccessibleName(U("添加黑名单"));
    按钮_黑名单->setEnabled(false);
    for (QLineEdit* e : {编辑框_开始字冠, 编辑框_结束字冠}) {
        // Each prefix takes at most 12 characters, limited to digits by the validator.
        e->setMaxLength(12);
        e->setValidator(DigitsValidator(e));
    }
    // The blacklist group is built and wired but hidden; SignedIn still enables its button.
    分组框_黑名单->hide();

    AcceptDigitsOnly(编辑框_转接号码);
    connect(按钮_转接, &QPushButton::clicked, this, [this] { AddForwarding(); });
    // A memo is shown only while a row is selected; eventFilter clears the label when the list
    // loses focus with none selected.
    connect(列表框_转接号码, &QListWidget::itemSelectionChanged, this, [this] {
        if (SelectedItem()) ShowMemo();
    });
    列表框_转接号码->installEventFilter(this);
    connect(按钮_置顶, &QPushButton::clicked, this, [this] { MoveSelected(true); });
    connect(按钮_上移, &QPushButton::clicked, this, [this] { MoveSelected(false); });
    connect(按钮_删除, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(按钮_编辑, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(按钮_提交设置参数, &QPushButton::clicked, this, [this] { SubmitOptions(); });
    connect(按钮_黑名单, &QPushButton::clicked, this, [this] { AddBlacklist(); });
    connect(按钮_修改密码, &QPushButton::clicked, this, [this] { ChangePasswordClicked(); });
}

void SettingsTab::SignedIn() {
    按钮_提交设置参数->setEnabled(true);
    按钮_转接->setEnabled(true);
    按钮_黑名单->setEnabled(true);
    互联网浏览器->Navigate(HttpAddress(PortalHost(), paths::kAccountShow));
}

void SettingsTab::KeepAlive() {
    互联网浏览器->Reload();
}

void SettingsTab::FitBrowser(int width, int clientHeight) {
    互联网浏览器->resize(width, clientHeight - 互联网浏览器->y());
}

// Each item shows the number and keeps its one-based position under UserRole and the raw id, memo
// and number under their roles: three numbers get positions 1, 2 and 3.
void SettingsTab::ShowForwardingNumbers(const std::vector<ForwardingNumber>& numbers) {
    列表框_转接号码->clear();
    int position = 0;
    for (const ForwardingNumber& n : numbers) {
        auto* item = new QListWidgetItem(ToQ(n.number));
        item->setData(Qt::UserRole, ++position);
        item->setData(kIdRole, ItemData(n.id));
        item->setData(kMemoRole, ItemData(n.memo));
        item->setData(kNumberRole, ItemData(n.number));
        列表框_转接号码->addItem(item);
    }
}

bool SettingsTab::eventFilter(QObject* watched, QEvent* e) {
    if (watched == 列表框_转接号码 && e->type() == QEvent::FocusOut &&
        列表框_转接号码->selectedItems().isEmpty())
        标签_转接备注->clear();
    // The focus event is always passed on, so the list still handles it.
    return QWidget::eventFilter(watched, e);
}

QListWidgetItem* SettingsTab::SelectedItem() const {
    // currentItem can remain set with nothing selected; returning null then keeps the buttons from
    // acting on a row the person does not see as chosen.
    return 列表框_转接号码->selectedItems().isEmpty() ? nullptr : 列表框_转接号码->currentItem();
}

// Reads the item's id into id; an empty id is refused with a request to refresh first.
bool SettingsTab::SelectedId(const QListWidgetItem* item, Text& id) {
    id = TextOf(item->data(kIdRole));
    if (!id.empty()) return true;
    // An empty id would reach the portal as a request that does nothing.
    platform_.MessageBox(Gbk("未能读取该号码的编号，请先点击“刷新显示”刷新号码列表"),
                         box::kOkButton | box::kExclamationIcon, Gbk("请先刷新"));
    return false;
}

// The list may hold the same number more than once, so changes are judged by counts, not by
// presence.
int SettingsTab::Occurrences(const Text& number) const {
    int n = 0;
    for (int i = 0; i < 列表框_转接号码->count(); ++i)
        n += TextOf(列表框_转接号码->item(i)->data(kNumberRole)) == number;
    return n;
}

// A number of seven characters or fewer only brings back focus: "1234567" is refused, "12345678"
// goes on. The limit of four is checked against the list as last shown.
void SettingsTab::AddForwarding() {
    const Text number = FromQ(编辑框_转接号码->text());
    if (number.size() <= 7) {
        编辑框_转接号码->setFocus();
        return;
    }
    if (列表框_转接号码->count() >= 4) {
        platform_.MessageBox(Gbk("添加失败,你最多只能添加4个转接号码！"),
                             box::kOkButton | box::kExclamationIcon, Gbk("错误"));
        return;
    }
    // Counted before the request, because the reread replaces the list.
    const int before = Occurrences(number);
    WindowGuard guard(this);
    PortalResult sent, refreshed;
    const Text memo = FromQ(编辑框_备注->text());
    if (!guard.Request(按钮_转接, [&] {
            sent = AddForwardingNumber(PortalHost(), number, memo);
            refreshed = RefreshAfter(sent);
        }))
        return;
    // Done when the portal's list, read afresh, holds the number once more than before.
    TellChange("添加", sent, refreshed, Occurrences(number) > before);
}

// Finds a row by id first, skipped when the id is empty, then by number; -1 when neither is found.
int SettingsTab::RowOf(const Text& id, const Text& number) const {
    for (int i = 0; i < 列表框_转接号码->count(); ++i)
        if (!id.empty() && TextOf(列表框_转接号码->item(i)->data(kIdRole)) == id) return i;
    for (int i = 0; i < 列表框_转接号码->count(); ++i)
        if (TextOf(列表框_转接号码->item(i)->data(kNumberRole)) == number) return i;
    return -1;
}

PortalResult SettingsTab::RefreshAfter(const PortalResult& sent) {
    // The host is told of the edit in every case, even when the request was cancelled.
    host_.ForwardingEdited();
    // Nothing to read after a change the person cancelled, or after the sign-in page.
    if (sent.end == RequestEnd::Cancelled || sent.verdict == Verdict::SignedOut) return {};
    return host_.RefreshAccountOverview();
}

bool SettingsTab::TellChange(const char* action, const PortalResult& sent,
                             const PortalResult& refreshed, bool done) {
    // A lapsed sign-in is told by the host; the result counts as told.
    if (sent.verdict == Verdict::SignedOut || refreshed.verdict == Verdict::SignedOut) {
        host_.SignInLapsed();
        return true;
    }
    // For a cancelled request the result is unknown only when it may have gone out; otherwise it
    // is unknown when the reread failed and the request was not Unreachable. A completed add whose
    // reread failed is unknown; an unreachable one is a failure.
    const bool unknown =
        sent.end == RequestEnd::Cancelled
            ? sent.verdict == Verdict::Unknown
            // The request may have arrived and the list could not be read: nobody knows.
            : !refreshed.accepted() && sent.end != RequestEnd::Unreachable;
    if (unknown) {
        platform_.MessageBox(Gbk(action) + Gbk("结果未知，请点击“刷新显示”查看"),
                             box::kOkButton | box::kExclamationIcon, Gbk("结果未知"));
        return true;
    }
    // Cancelled before it went out: nothing happened, and nothing is said.
    if (sent.end == RequestEnd::Cancelled) return false;
    // Success needs both an accepted reread and a list showing the change.
    if (refreshed.accepted() && done) {
        platform_.MessageBox(Gbk(action) + Gbk("成功！"), box::kOkButton | box::kInformationIcon,
                             Gbk("恭喜"));
        return true;
    }
    // Why: the request that did not arrive whole, else the portal that answered and did not
    // do it.
    const PortalResult why = sent.end != RequestEnd::Completed
                                 ? sent
                                 : PortalResult{Verdict::Refused, RequestEnd::Completed};
    // A request that completed while the reread list lacks the change is told as a refusal by the
    // portal.
    platform_.MessageBox(WithReason(Gbk(action) + Gbk("失败！"), why),
                         box::kOkButton | box::kExclamationIcon, Gbk("错误"));
    // True when something happened or may have; false when it failed or was cancelled before going
    // out. SubmitEdit hands this back to the edit window.
    return false;
}

void SettingsTab::ShowMemo() {
    if (QListWidgetItem* item = SelectedItem())
        标签_转接备注->setText(ToQ(TextOf(item->data(kMemoRole))));
}

void SettingsTab::MoveSelected(bool toTop) {
    QListWidgetItem* item = SelectedItem();
    Text id;
    if (!item || !SelectedId(item, id)) return;
    const Text number = TextOf(item->data(kNumberRole));
    // Top expects row 0; Up expects the row above, held at 0: row 2 moved up must end in row 1,
    // and row 0 stays at 0.
    const int wanted = toTop ? 0 : std::max(0, 列表框_转接号码->row(item) - 1);
    WindowGuard guard(this);
    PortalResult sent, refreshed;
    if (!guard.Request(toTop ? 按钮_置顶 : 按钮_上移, [&] {
            sent = MoveForwardingNumber(PortalHost(), id, toTop);
            refreshed = RefreshAfter(sent);
        }))
        return;
    // Judged by where the record with the same id, or else the same number, sits after the reread.
    TellChange(toTop ? "置顶" : "上移", sent, refreshed, RowOf(id, number) == wanted);
}

void SettingsTab::DeleteSelected() {
    QListWidgetItem* item = SelectedItem();
    Text id;
    if (!item || !SelectedId(item, id)) return;
    const Text question = Gbk("确定删除号码:") + FromQ(item->text()) + Gbk("吗?");
    WindowGuard guard(this);
    int answer = kNo;
    // False when the tab went away during the question; the item is then not touched.
    if (!guard.Run([&] {
            answer = platform_.MessageBox(
                question, box::kYesNoButtons | box::kQuestionIcon | box::kInformationIcon,
                Gbk("是否删除"));
        }))
        return;
    if (answer != kYes) return;
    const Text number = TextOf(item->data(kNumberRole));
    const int before = Occurrences(number);
    PortalResult sent, refreshed;
    if (!guard.Request(按钮_删除, [&] {
            sent = RemoveForwardingNumber(PortalHost(), id);
            refreshed = RefreshAfter(sent);
        }))
        return;
    // Done when the number appears fewer times than before the request.
    TellChange("删除", sent, refreshed, Occurrences(number) < before);
}

ForwardEditWindow* SettingsTab::EditSelected() {
    QListWidgetItem* item = SelectedItem();
    Text id;
    if (!item || !SelectedId(item, id)) return nullptr;
    // The window may outlive the tab; once the tab is gone its callback returns true without
    // touching it.
    QPointer<SettingsTab> tab = this;
    auto* w = new ForwardEditWindow(host_.HostWindow(),
                                    [tab](const Text& id, const Text& number, const Text& memo) {
                                        return !tab || tab->SubmitEdit(id, number, memo);
                                    });
    // The number and memo as the portal holds them, whole; the window sends them back
    // unchanged unless the user edits them.
    w->Fill(TextOf(item->data(kNumberRole)), TextOf(item->data(kMemoRole)), id);
    w->show();
    QCoreApplication::processEvents();
    return w;
}

bool SettingsTab::SubmitEdit(const Text& id, const Text& number, const Text& memo) {
    WindowGuard guard(this);
    PortalResult sent, refreshed;
    if (!guard.Request(nullptr, [&] {
            sent = UpdateForwardingNumber(PortalHost(), id, number, memo);
            refreshed = RefreshAfter(sent);
        }))
        return true;
    // Done when the number's record holds what was sent.
    const int row = RowOf(id, number);
    const QListWidgetItem* item = row < 0 ? nullptr : 列表框_转接号码->item(row);
    const bool done =
        item && TextOf(item->data(kNumberRole)) == number && TextOf(item->data(kMemoRole)) == memo;
    return TellChange("修改", sent, refreshed, done);
}

// The order here must match OptionFields and the boxes filled in the constructor.
std::array<QComboBox*, 7> SettingsTab::OptionBoxes() const {
    return {组合框_转接类型, 组合框_显示方式, 组合框_来电模式,    组合框_彩铃,
            组合框_接听方式, 组合框_留言,     组合框_免打扰提示音};
}

ForwardingOptions SettingsTab::ChosenOptions() const {
    ForwardingOptions o{};
    const auto boxes = OptionBoxes();
    for (size_t i = 0; i < boxes.size(); ++i)
        o.*OptionFields()[i].value = SelectedValue(boxes[i]);
    return o;
}

void SettingsTab::ShowOptions(const ForwardingOptions& o) {
    const auto boxes = OptionBoxes();
    // A value no item carries leaves that box as it was.
    for (size_t i = 0; i < boxes.size(); ++i)
        if (const int at = boxes[i]->findData(o.*OptionFields()[i].value); at >= 0)
            boxes[i]->setCurrentIndex(at);
}

void SettingsTab::SubmitOptions() {
    const ForwardingOptions o = ChosenOptions();
    WindowGuard guard(this);
    PortalResult result;
    const Text customerId = host_.CustomerId();
    if (!guard.Request(按钮_提交设置参数,
                       [&] { result = zv::SubmitOptions(PortalHost(), customerId, o); }))
        return;
    // The host hears of every post with its result, before the outcome is told, whatever the
    // outcome.
    host_.OptionsSent(o, result);
    static const OutcomeWords kOptions{
        "设置成功！", box::kOkButton | box::kInformationIcon,
        "恭喜",       "设置结果未知，请勿重复提交，刷新后查看",
        "设置失败！", box::kOkButton | box::kStopIcon | box::kInformationIcon,
        "失败"};
    TellOutcome(platform_, host_, result, kOptions);
}

void SettingsTab::AddBlacklist() {
    // Both prefixes are required and an empty one gets focus with no message; the memo may be
    // empty.
    if (编辑框_开始字冠->text().isEmpty()) {
        编辑框_开始字冠->setFocus();
        return;
    }
    if (编辑框_结束字冠->text().isEmpty()) {
        编辑框_结束字冠->setFocus();
        return;
    }
    WindowGuard guard(this);
    PortalResult result;
    if (!guard.Request(按钮_黑名单, [&] {
            result = AddBlacklistRange(
                PortalHost(), SelectedValue(组合框_黑名单类型), FromQ(编辑框_开始字冠->text()),
                FromQ(编辑框_结束字冠->text()), FromQ(编辑框_黑名单备注->text()));
        }))
        return;
    // A failure is told too, rather than leaving the customer to guess.
    static const OutcomeWords kBlacklist{
        "新增黑名单成功！", box::kOkButton | box::kInformationIcon, "", nullptr,
        "新增黑名单失败！", box::kOkButton | box::kStopIcon,        ""};
    TellOutcome(platform_, host_, result, kBlacklist);
}

void SettingsTab::ChangePasswordClicked() {
    const Text oldPassword = FromQ(编辑框_旧密码->text());
    const Text newPassword = FromQ(编辑框_新密码->text());
    const Text confirmation = FromQ(编辑框_确认新密码->text());
    // The first problem found, in this order, is the one told; none is sent to the portal.
    const char* problem = oldPassword.empty()           ? "旧密码不能为空"
                          : newPassword.empty()         ? "新密码不能为空"
                          : confirmation.empty()        ? "确认新密码不能为空"
                          : newPassword != confirmation ? "两次密码输入不一样"
                                                        : nullptr;
    if (problem) {
        platform_.MessageBox(Gbk(problem), box::kOkButton | box::kExclamationIcon, Gbk("错误"));
        return;
    }
    WindowGuard guard(this);
    PortalResult result;
    const Text customerId = host_.CustomerId();
    if (!guard.Request(按钮_修改密码, [&] {
            result = zv::ChangePassword(PortalHost(), customerId, oldPassword, newPassword,
                                        confirmation);
        }))
        return;
    static const OutcomeWords kPassword{
        "密码修改成功", box::kOkButton | box::kInformationIcon, "成功",
        // The portal may hold the new password already.
        "密码修改结果未知，请勿重复修改，请先用新密码重新登陆试试", "密码修改失败",
        box::kOkButton | box::kExclamationIcon | box::kInformationIcon, "失败"};
    // TellOutcome tells success, an unknown result or a failure with the words above.
    TellOutcome(platform_, host_, result, kPassword);
}

} // namespace zv
