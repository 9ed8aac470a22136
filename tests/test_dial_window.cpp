/*
 * Tests the dialling tab: each test acts on the tab in a signed-in window or beside a fake host,
 * then checks what was sent to the conference endpoint, which message boxes the fake platform
 * recorded and how many calls the dev portal counted. Typed and linked numbers, refusals, faults
 * on the call request and handed-over links are driven through PlaceCall, the call button and
 * Enter. The keypad, the two-mode delete button and the header of the key-click wave are covered
 * as well.
 */
#include "gui/base/keyclick.h"
#include "store/phonebook.h"
#include "tests/support/files.h"
#include "tests/support/signed_in.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

using namespace zv;
using zvtest::SignedInTest;

namespace {

// Calls() reads the request log again on every use, so a size taken before an action is the
// baseline for what that action sent.
class DialTest : public SignedInTest {
  protected:
    DialTab* dial() { return main->dialTab; }
    std::vector<zvdev::LoggedRequest> Calls() {
        return Requests("/views/contact.mvc?method=conference");
    }
};

// A click on the call button sends with no question first. The box keeps the number and gets the
// focus back, ready for another call.
TEST_F(DialTest, PlaceCallSendsTheThreeValuesAndTellsTheOutcome) {
    dial()->编辑框_被叫号码->setText(QStringLiteral("13900001111"));
    QTest::mouseClick(dial()->按钮_拨打, Qt::LeftButton);
    ASSERT_EQ(Calls().size(), 1u);
    // The customer id and compere come from the signed-in account; only joins comes from the
    // callee box.
    EXPECT_EQ(Calls()[0].body, "customerId=20460&compere=13812345678&joins=13900001111");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("拨打成功，请等待接听电话！"));
    EXPECT_EQ(platform.boxes[0].style, 64);
    EXPECT_EQ(platform.boxes[0].title, Gbk("成功"));
    EXPECT_EQ(portal.account().calls.size(), 1u);
    EXPECT_EQ(dial()->编辑框_被叫号码->text(), QStringLiteral("13900001111"));
    EXPECT_EQ(main->focusWidget(), dial()->编辑框_被叫号码);

    // Written as people write it, the number goes out as the portal takes it, and the box shows
    // so; what cannot be dialled is refused with the number quoted, and nothing is sent.
    const struct {
        QString written;
        const char* sent; // nullptr: refused
    } numbers[] = {
        {U("+86 138 0000 0016"), "13800000016"},
        {U("１３８００００００１６"), "13800000016"}, // full-width, as copied from Chinese text
        {U("(0571) 8800-0026"), "05718800-0026"},
        {U("139&compere=1"), nullptr},
    };
    // Each row clears the boxes and takes the request count first, so every check sees only that
    // row's effects.
    for (const auto& n : numbers) {
        platform.boxes.clear();
        const size_t before = Calls().size();
        dial()->编辑框_被叫号码->setText(n.written);
        dial()->PlaceCall();
        if (n.sent) {
            ASSERT_EQ(Calls().size(), before + 1) << n.sent;
            EXPECT_EQ(Calls().back().body,
                      std::string("customerId=20460&compere=13812345678&joins=") + n.sent);
            // On success the box is rewritten to the number sent. For example "(0571) 8800-0026"
            // loses its parentheses and space but keeps its hyphen, giving "05718800-0026".
            EXPECT_EQ(dial()->编辑框_被叫号码->text(), QString::fromLatin1(n.sent));
        } else {
            EXPECT_EQ(Calls().size(), before);
            ASSERT_EQ(platform.boxes.size(), 1u);
            // The refusal is checked by a substring search, so the message only has to contain the
            // number as written somewhere in its text.
            EXPECT_NE(platform.boxes[0].text.find(FromQ(n.written)), std::string::npos);
            EXPECT_EQ(platform.boxes[0].title, Gbk("无法拨打"));
        }
    }

    // Refused: the failure message. Cut, or answered with bytes that are not UTF-8: the
    // portal has placed the call all the same, so the outcome is unknown, not a failure.
    struct Row {
        zvdev::Fault fault;
        const char* text;
        int style;
        const char* title;
        size_t placed;
    };
    // Refuse never reaches the portal, so no call is counted and the box has style 16 and an empty
    // title. Cut and NotUtf8 each still count one placed call on the portal.
    const Row rows[] = {
        {zvdev::Fault::Refuse, "拨打失败，请检查！\n原因：无法连接到服务器", 16, "", 0},
        {zvdev::Fault::Cut, "拨打结果未知，请勿重复拨打，请稍候留意来电", 48, "结果未知", 1},
        {zvdev::Fault::NotUtf8, "拨打结果未知，请勿重复拨打，请稍候留意来电", 48, "结果未知", 1},
    };
    dial()->编辑框_被叫号码->setText(QStringLiteral("13900001111"));
    for (const Row& r : rows) {
        // The portal's call list keeps growing across rows and the loop above, so each row counts
        // from its own starting point.
        const size_t calls = portal.account().calls.size();
        portal.SetFault("/views/contact.mvc", r.fault);
        platform.boxes.clear();
        dial()->PlaceCall();
        // Faults are cleared right after the call, so the checks below and the next rows run
        // without them.
        portal.ClearFaults();
        ASSERT_EQ(platform.boxes.size(), 1u) << zvdev::FaultName(r.fault);
        EXPECT_EQ(platform.boxes[0].text, Gbk(r.text)) << zvdev::FaultName(r.fault);
        EXPECT_EQ(platform.boxes[0].style, r.style) << zvdev::FaultName(r.fault);
        EXPECT_EQ(platform.boxes[0].title, Gbk(r.title)) << zvdev::FaultName(r.fault);
        EXPECT_EQ(portal.account().calls.size() - calls, r.placed) << zvdev::FaultName(r.fault);
    }
}

// With an empty box a click sends nothing and shows nothing. Enter still asks, but even a Yes
// sends nothing. On "123" a No keeps the text, and a later Yes places the call.
TEST_F(DialTest, EnterAsksFirstAndAnEmptyBoxSendsNothing) {
    QTest::mouseClick(dial()->按钮_拨打, Qt::LeftButton);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(platform.boxes.empty());

    // Answers are queued and taken by the question boxes in the order they open.
    platform.answers = {kYes};
    QTest::keyClick(dial()->编辑框_被叫号码, Qt::Key_Return);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("确认拨打？"));
    EXPECT_EQ(platform.boxes[0].style, 68);
    EXPECT_TRUE(Calls().empty());

    dial()->编辑框_被叫号码->setText(QStringLiteral("123"));
    platform.answers = {kNo};
    // Key_Enter, as well as Key_Return, opens the same question.
    QTest::keyClick(dial()->编辑框_被叫号码, Qt::Key_Enter);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(dial()->编辑框_被叫号码->text(), QStringLiteral("123"));
    platform.answers = {kYes};
    QTest::keyClick(dial()->编辑框_被叫号码, Qt::Key_Return);
    EXPECT_EQ(Calls().size(), 1u);
}

// A link handed over while the person's own "确认拨打？" is open waits: the person's Yes places
// the number the question was about, then the link asks about its own.
TEST_F(DialTest, AHandOverNeverChangesTheNumberUnderAnOpenQuestion) {
    struct Row {
        int mine, link;
        std::vector<std::string> placed;
    };
    // In each row the person's question is answered first and the link's question second. Only the
    // number whose question got the Yes is placed.
    const Row rows[] = {{kYes, kNo, {"13900000002"}}, {kNo, kYes, {"13900000003"}}};
    for (const Row& r : rows) {
        portal.EditAccount([](zvdev::Account& a) { a.calls.clear(); });
        platform.boxes.clear();
        dial()->编辑框_被叫号码->setText(QStringLiteral("13900000002"));
        bool handedOver = false;
        // onBox runs as each box opens. std::exchange lets the hand-over happen only at the first
        // box, while the person's question is still open.
        platform.onBox = [&](const zvtest::BoxCall&) {
            if (std::exchange(handedOver, true)) return;
            main->TakeArguments({QStringLiteral("zorvane"), QStringLiteral("tel:13900000003")});
            EXPECT_EQ(dial()->编辑框_被叫号码->text(), QStringLiteral("13900000002"))
                << "the box changed under the open question";
        };
        platform.answers = {r.mine, r.link};
        QTest::keyClick(dial()->编辑框_被叫号码, Qt::Key_Return);
        // The link's question opens only after the first one closes, so the test waits. Each row
        // has exactly one Yes, so three boxes means two questions and one outcome.
        ZV_WAIT(platform.boxes.size() == 3u); // two questions and the one call's outcome
        std::vector<std::string> placed;
        for (const auto& c : portal.account().calls)
            placed.push_back(c.callee);
        EXPECT_EQ(placed, r.placed);
        std::vector<std::string> asked;
        for (const auto& b : platform.boxes)
            if ((b.style & 0x0F) == box::kYesNoButtons) asked.push_back(b.text);
        EXPECT_EQ(asked, (std::vector<std::string>{Gbk("确认拨打？"),
                                                   Gbk("确认拨打链接中的号码 13900000003？")}));
        // The hook and answers are reset, so the next row starts with the person's question alone.
        platform.onBox = nullptr;
        platform.answers.clear();
    }
}

// Keypad keys append at the end even with the cursor at 0, and the cursor ends at 6. A right click
// switches the delete button between backspace ("←") and clear-all ("◎"). Backspace on an empty
// box does nothing, and no key sends a call.
TEST_F(DialTest, KeypadAppendsAtTheEndAndTheDeleteButtonHasTwoModes) {
    QLineEdit* box = dial()->编辑框_被叫号码;
    box->setText(QStringLiteral("12"));
    box->setCursorPosition(0);
    for (QPushButton* key : {dial()->按钮_星号, dial()->按钮_0, dial()->按钮_警号, dial()->按钮_9})
        QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("12*0#9"));
    EXPECT_EQ(box->cursorPosition(), 6);
    QTest::mouseClick(dial()->按钮_删除号码, Qt::LeftButton);
    EXPECT_EQ(box->text(), QStringLiteral("12*0#"));
    QTest::mouseClick(dial()->按钮_删除号码, Qt::RightButton);
    EXPECT_EQ(dial()->按钮_删除号码->text(), U("◎"));
    QTest::mouseClick(dial()->按钮_删除号码, Qt::LeftButton);
    EXPECT_EQ(box->text(), QString());
    QTest::mouseClick(dial()->按钮_删除号码, Qt::RightButton);
    EXPECT_EQ(dial()->按钮_删除号码->text(), U("←"));
    QTest::mouseClick(dial()->按钮_删除号码, Qt::LeftButton); // backspace on empty
    EXPECT_EQ(box->text(), QString());
    EXPECT_TRUE(Calls().empty());
}

// What the dialling tab asks of its window, recorded.
class FakeHost : public TabHost {
  public:
    Text CustomerId() const override { return id; }
    // Counts the request and returns refreshResult, which the tab then hands back through
    // TellRefresh.
    PortalResult RefreshAccountOverview() override {
        ++refreshes;
        return refreshResult;
    }
    void TellRefresh(const PortalResult& r) override { told.push_back(r.verdict); }
    void SignInLapsed() override { ++lapses; }
    void ShowPhoneBook() override { ++phoneBooks; }
    void ShowHistory() override { ++histories; }
    // Keeps only the last callee and outcome; the third argument is ignored.
    void CallPlaced(const Text& callee, DialOutcome outcome, bool) override {
        ++recorded;
        placed = callee;
        lastOutcome = outcome;
    }
    void DialQuestionClosed() override {}
    void ForwardingEdited() override {}
    void OptionsSent(const ForwardingOptions&, const PortalResult&) override {}
    // No window is offered, so the tab has nothing to parent its boxes to.
    QWidget* HostWindow() override { return nullptr; }

    Text id = "777";
    // By default a refresh is refused as unreachable, which is the verdict the test expects to be
    // told.
    PortalResult refreshResult{Verdict::Refused, RequestEnd::Unreachable};
    int refreshes = 0, lapses = 0, phoneBooks = 0, histories = 0, recorded = 0;
    std::vector<Verdict> told;
    Text placed;
    DialOutcome lastOutcome = DialOutcome::kDeclined;
};

class DialTabAloneTest : public zvtest::WindowTest {};

// The tab needs nothing but its host: it works before any main window exists.
TEST_F(DialTabAloneTest, TheTabAsksItsHostForWhatLiesOutsideIt) {
    FakeHost host;
    QWidget page;
    auto* tab = new DialTab(&page, platform, host);
    page.show();

    QTest::mouseClick(tab->按钮_刷新, Qt::LeftButton);
    EXPECT_EQ(host.refreshes, 1);
    ASSERT_EQ(host.told.size(), 1u);
    EXPECT_EQ(host.told[0], Verdict::Refused);
    QTest::mouseClick(tab->按钮_电话簿, Qt::LeftButton);
    EXPECT_EQ(host.phoneBooks, 1);
    // The history action is found by its object name inside the callee menu.
    tab->CalleeMenu()->findChild<QAction*>(U("通话记录"))->trigger();
    EXPECT_EQ(host.histories, 1);

    // The call carries the host's customer id and is recorded; the portal's sign-in page in
    // its place goes to the host, without a message of the tab's own.
    tab->PutCallee(QStringLiteral("13900002222"));
    tab->PlaceCall();
    ASSERT_EQ(Requests("/views/contact.mvc").size(), 1u);
    // The host supplies only the customer id 777, so compere goes out empty.
    EXPECT_EQ(Requests("/views/contact.mvc")[0].body, "customerId=777&compere=&joins=13900002222");
    EXPECT_EQ(host.recorded, 1);
    // The sign-in page in place of the answer placed nothing.
    EXPECT_EQ(host.placed, "13900002222");
    // With no session the portal answers its sign-in page. The call is recorded as failed, the
    // lapse goes to the host, and the tab shows no box.
    EXPECT_EQ(host.lastOutcome, DialOutcome::kFailed);
    EXPECT_EQ(host.lapses, 1);
    EXPECT_TRUE(platform.boxes.empty());
}

TEST(KeyClick, TheClipIsTheStatedWave) {
    const std::string& w = KeyClickWave();
    ASSERT_EQ(w.size(), 44 + kKeyClickDataBytes);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    // Reads n bytes little-endian from the highest byte down. For example, bytes 44 AC 00 00 at
    // offset 24 give 0xAC44, which is 44100.
    auto le = [&w](size_t at, int n) {
        unsigned v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v * 256 + static_cast<unsigned char>(w[at + i]);
        return v;
    };
    EXPECT_EQ(le(20, 2), 1u);     // PCM
    EXPECT_EQ(le(22, 2), 2u);     // channels
    EXPECT_EQ(le(24, 4), 44100u); // samples per second
    EXPECT_EQ(le(34, 2), 16u);    // bits
    EXPECT_EQ(le(40, 4), 23264u); // sample data
    PlayKeyClick();               // harmless without an audio device
}

} // namespace
