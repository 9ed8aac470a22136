#include "gui/base/widgets.h"
#include "gui/windows/forwardedit.h"
#include "tests/support/signed_in.h"

#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QStyleOptionComboBox>
#include <QToolTip>

using namespace zv;
using zvtest::SignedInTest;

namespace {

class SettingsTest : public SignedInTest {
  protected:
    SettingsTab* tab() { return main->settingsTab; }
    // A refresh is counted as a read of the account page, so the difference taken around an action
    // tells how many refreshes it caused.
    size_t Refreshes() { return Requests("/views/myzorvane/main.jsp").size(); }
    void SelectNumber(int row) {
        // An ASSERT here returns only from this helper: the failure is recorded, but the calling
        // test goes on.
        tab()->列表框_转接号码->setCurrentRow(row);
        ASSERT_FALSE(tab()->列表框_转接号码->selectedItems().isEmpty());
    }
    std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        for (const auto& f : portal.account().forwards)
            out.push_back(f.number);
        return out;
    }
    // Reads a record's id by its position in the portal's current order, as text for building
    // expected bodies.
    std::string Id(int i) {
        return std::to_string(portal.account().forwards[static_cast<size_t>(i)].id);
    }
};

TEST_F(SettingsTest, AddSendsNumberAndEncodedMemoThenRefreshes) {
    struct Row {
        QString number, memo;
        std::string body;
    };
    // The memo is percent-encoded byte by byte, letters included: "abc" gives %61%62%63, and "家"
    // gives its three UTF-8 bytes %E5%AE%B6. The id stays empty for a new record.
    const std::vector<Row> rows = {
        {QStringLiteral("12345678"), QStringLiteral("abc"), "id=&phoneno=12345678&memo=%61%62%63"},
        {QStringLiteral("23456789"), U("家"), "id=&phoneno=23456789&memo=%E5%AE%B6"},
    };
    for (const Row& r : rows) {
        tab()->编辑框_转接号码->setText(r.number);
        tab()->编辑框_备注->setText(r.memo);
        platform.boxes.clear();
        QTest::mouseClick(tab()->按钮_转接, Qt::LeftButton);
        const auto saves = Requests("/views/phoneno.mvc?method=save");
        ASSERT_FALSE(saves.empty());
        EXPECT_EQ(saves.back().body, r.body);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, Gbk("添加成功！"));
        EXPECT_EQ(platform.boxes[0].style, 64);
        EXPECT_EQ(platform.boxes[0].title, Gbk("恭喜"));
        // A successful add leaves the number in its box.
        EXPECT_EQ(tab()->编辑框_转接号码->text(), r.number);
    }
    // Two numbers at the start and two added make four.
    EXPECT_EQ(tab()->列表框_转接号码->count(), 4);
    EXPECT_EQ(portal.account().forwards[3].memo, "家");
    // Four numbers: refused before any request; a short number only moves the focus.
    portal.ClearLog();
    // Seven digits are too short: the focus goes back to the box and no message box is shown, so
    // the count stays at 1.
    tab()->编辑框_转接号码->setText(QStringLiteral("1234567"));
    tab()->AddForwarding();
    EXPECT_EQ(main->focusWidget(), tab()->编辑框_转接号码);
    EXPECT_EQ(platform.boxes.size(), 1u);
    // Eight digits pass the length check, but with four numbers listed the add is refused before
    // any save request goes out.
    tab()->编辑框_转接号码->setText(QStringLiteral("34567890"));
    tab()->AddForwarding();
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, Gbk("添加失败,你最多只能添加4个转接号码！"));
    EXPECT_EQ(platform.boxes[1].style, 48);
    EXPECT_EQ(platform.boxes[1].title, Gbk("错误"));
    EXPECT_TRUE(Requests("/views/phoneno.mvc?method=save").empty());
}

TEST_F(SettingsTest, AnAddThePortalDidNotTakeIsReportedAsAFailure) {
    // setText bypasses the key filter, so the dashes reach the portal; after the refusal both
    // boxes keep what was typed.
    tab()->编辑框_转接号码->setText(QStringLiteral("12-34-5678")); // pasted; the portal refuses it
    tab()->编辑框_备注->setText(QStringLiteral("m"));
    tab()->AddForwarding();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("添加失败！\n原因：服务器拒绝了该操作"));
    EXPECT_EQ(platform.boxes[0].style, 48);
    EXPECT_EQ(platform.boxes[0].title, Gbk("错误"));
    EXPECT_EQ(tab()->编辑框_转接号码->text(), QStringLiteral("12-34-5678"));
    EXPECT_EQ(tab()->编辑框_备注->text(), QStringLiteral("m"));
    // A portal that is down: the same, and the list still shows what was there.
    portal.SetFault("", zvdev::Fault::Refuse);
    tab()->编辑框_转接号码->setText(QStringLiteral("12345678"));
    tab()->AddForwarding();
    // The empty prefix made every page refuse. The fault is cleared at once so the later checks
    // and tests are not affected.
    portal.ClearFaults();
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, Gbk("添加失败！\n原因：无法连接到服务器"));
    // The list still holds the two numbers it showed before.
    EXPECT_EQ(tab()->列表框_转接号码->count(), 2);
}

TEST_F(SettingsTest, TypedLettersAreRefusedInTheNumberBox) {
    QLineEdit* box = tab()->编辑框_转接号码;
    // Letters are dropped as they are typed, while digits and dashes stay: "1a2-b3" leaves "12-3".
    QTest::keyClicks(box, QStringLiteral("1a2-b3"));
    EXPECT_EQ(box->text(), QStringLiteral("12-3"));
    QTest::keyClicks(box, QStringLiteral("4567890123"));
    // The 4 characters already there plus 10 typed make 14, and 12 are kept.
    EXPECT_EQ(box->text().size(), 12);
    // However it arrives: an emoji typed, text pasted, an input method's commit.
    for (QLineEdit* b : {tab()->编辑框_转接号码, static_cast<QLineEdit*>(nullptr)}) {
        // The null entry makes the second round open the edit window on row 0 and use its number
        // box, so both boxes get the same three inputs.
        if (!b) {
            SelectNumber(0);
            b = tab()->EditSelected()->编辑框_转接号码;
        }
        b->clear();
        QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, U("\U0001F600"));
        QApplication::sendEvent(b, &emoji);
        // The emoji adds nothing. Full-width １ and ８ arrive as 1 and 8 and the letter is dropped,
        // giving "138-9". The commit then adds only its 7, for "138-97".
        b->insert(U("１3８a-9")); // as a paste inserts it
        QInputMethodEvent commit;
        commit.setCommitString(U("7八x"));
        QApplication::sendEvent(b, &commit);
        EXPECT_EQ(b->text(), QStringLiteral("138-97"));
    }
}

// Each selected row shows its own memo, and moving the selection replaces it.
TEST_F(SettingsTest, SelectingANumberShowsItsMemoAndLeavingTheListClearsIt) {
    SelectNumber(1);
    EXPECT_EQ(tab()->标签_转接备注->text(), U("办公室"));
    SelectNumber(0);
    EXPECT_EQ(tab()->标签_转接备注->text(), U("我的手机"));
    // A refresh selects nothing and keeps the memo until the list loses the focus.
    main->RefreshAccountOverview();
    EXPECT_TRUE(tab()->列表框_转接号码->selectedItems().isEmpty());
    EXPECT_EQ(tab()->标签_转接备注->text(), U("我的手机"));
    // The refresh cleared the selection but left the memo; only focus leaving the list for another
    // widget clears it.
    tab()->列表框_转接号码->setFocus();
    tab()->编辑框_备注->setFocus();
    EXPECT_EQ(tab()->标签_转接备注->text(), QString());
}

TEST_F(SettingsTest, TopUpAndDeleteSendTheSelectedRecordAndRefresh) {
    // A third number is added on the portal with the next free id and read in, so top and up have
    // three rows to work on.
    portal.EditAccount([](zvdev::Account& a) {
        a.forwards.push_back({"13900000003", "", a.nextForwardId++});
    });
    main->RefreshAccountOverview();
    portal.ClearLog();
    // With no row selected, moving and deleting send nothing and show no box.
    tab()->MoveSelected(true); // nothing selected
    tab()->DeleteSelected();
    EXPECT_TRUE(portal.log().empty());
    EXPECT_TRUE(platform.boxes.empty());

    // The ids are taken before any move, since Id reads by position and the order is about to
    // change.
    const std::string third = Id(2), second = Id(1);
    SelectNumber(2);
    // Top sends the third record's id, and the list is read afresh with that number first. The
    // selection ends up cleared, so row 2 must be selected again before the next click.
    QTest::mouseClick(tab()->按钮_置顶, Qt::LeftButton);
    EXPECT_EQ(Requests("/views/phoneno.mvc?method=order").back().body,
              "id=" + third + "&action=top");
    EXPECT_EQ(Numbers().front(), "13900000003");
    EXPECT_EQ(tab()->列表框_转接号码->item(0)->text(), QStringLiteral("13900000003"));
    EXPECT_TRUE(tab()->列表框_转接号码->selectedItems().isEmpty());
    SelectNumber(2);
    // After top the order is 13900000003, 13812345678, 057187654321. Row 2 is the record that
    // started at index 1, so up sends that id and leaves 057187654321 second.
    QTest::mouseClick(tab()->按钮_上移, Qt::LeftButton);
    EXPECT_EQ(Requests("/views/phoneno.mvc?method=order").back().body,
              "id=" + second + "&action=up");
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"13900000003", "057187654321", "13812345678"}));
    // Each says what happened, judged by the list read afresh.
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("置顶成功！"));
    EXPECT_EQ(platform.boxes[0].style, 64);
    EXPECT_EQ(platform.boxes[1].text, Gbk("上移成功！"));
    platform.boxes.clear();

    SelectNumber(1);
    // Answering No to the confirmation sends no removal.
    platform.answers = {kNo};
    QTest::mouseClick(tab()->按钮_删除, Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("确定删除号码:057187654321吗?"));
    EXPECT_EQ(platform.boxes[0].style, 100);
    EXPECT_EQ(platform.boxes[0].title, Gbk("是否删除"));
    EXPECT_TRUE(Requests("//views").empty());
    platform.answers = {kYes};
    // Answering Yes sends one removal with that record's id. The list then holds two numbers, and
    // a third box reports success.
    QTest::mouseClick(tab()->按钮_删除, Qt::LeftButton);
    const auto removals = Requests("//views/phoneno.mvc?method=removeAll");
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].body, "id=" + second);
    EXPECT_EQ(tab()->列表框_转接号码->count(), 2);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[2].text, Gbk("删除成功！"));
}

// The edit window is left three ways, and ZV_WAIT(!w) waits until the window has been destroyed.
// Only a confirm sends an update, followed by exactly one refresh; cancel and the close box cause
// none.
TEST_F(SettingsTest, TheEditWindowIsModalAndRefreshesOnceAfterAChangeOnly) {
    SelectNumber(0);
    ASSERT_EQ(tab()->标签_转接备注->text(), U("我的手机"));
    const std::string id = Id(0);
    struct Row {
        const char* how;
        bool refreshes;
    };
    for (const Row r : {Row{"cancel", false}, Row{"close box", false}, Row{"confirm", true}}) {
        SelectNumber(0);
        QPointer<ForwardEditWindow> w = tab()->EditSelected();
        ASSERT_TRUE(w);
        EXPECT_EQ(QApplication::activeModalWidget(), w.data());
        EXPECT_EQ(w->windowTitle(), U("转接号码修改"));
        EXPECT_EQ(w->编辑框_转接号码->text(), QStringLiteral("13812345678"));
        EXPECT_EQ(w->编辑框_转接备注->text(), U("我的手机"));
        const size_t before = Refreshes();
        if (std::string(r.how) == "cancel") QTest::mouseClick(w->按钮_取消, Qt::LeftButton);
        if (std::string(r.how) == "close box") w->close();
        if (std::string(r.how) == "confirm") {
            w->编辑框_转接号码->setText(QStringLiteral("13812340000"));
            w->编辑框_转接备注->setText(QStringLiteral("new"));
            QTest::mouseClick(w->按钮_确认修改, Qt::LeftButton);
        }
        ZV_WAIT(!w);
        EXPECT_EQ(Refreshes() - before, r.refreshes ? 1u : 0u) << r.how;
    }
    const auto updates = Requests("/views/phoneno.mvc?method=update");
    ASSERT_EQ(updates.size(), 1u);
    // "new" goes out as %6E%65%77, and after the refresh the list shows the new number.
    EXPECT_EQ(updates[0].body, "id=" + id + "&phoneno=13812340000&memo=%6E%65%77");
    EXPECT_EQ(tab()->列表框_转接号码->item(0)->text(), QStringLiteral("13812340000"));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("修改成功！"));

    // The portal refuses a number another record holds: the window stays with what was typed.
    SelectNumber(0);
    QPointer<ForwardEditWindow> w = tab()->EditSelected();
    // 057187654321 is the other record's number. On refusal the window stays open with the typed
    // texts, and its confirm button is enabled for another try.
    w->编辑框_转接号码->setText(QStringLiteral("057187654321"));
    w->编辑框_转接备注->setText(U("家里"));
    platform.boxes.clear();
    QTest::mouseClick(w->按钮_确认修改, Qt::LeftButton);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("修改失败！\n原因：服务器拒绝了该操作"));
    EXPECT_EQ(platform.boxes[0].title, Gbk("错误"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->编辑框_转接号码->text(), QStringLiteral("057187654321"));
    EXPECT_EQ(w->编辑框_转接备注->text(), U("家里"));
    EXPECT_TRUE(w->按钮_确认修改->isEnabled());
    w->close();
}

// x centres the child on the parent and y centres it on the screen: 100 + (302 − 215) / 2 = 143
// and (768 − 110) / 2 = 329. With the parent's left at 800, the centred 843 would end at 1058,
// past 1024, so the child is pulled back to 1024 − 215 = 809. Where centring lands left of the
// screen, the rows expect the parent's left clamped at 0: the last row's −90 gives 10, and the
// second row's −57 gives 0.
TEST(Placement, NearTheParentInsideTheScreen) {
    struct Row {
        int w, h, parentLeft, parentWidth, screenW, screenH, left, top;
    };
    const std::vector<Row> rows = {
        {215, 110, 100, 302, 1024, 768, 143, 329},
        {215, 110, -100, 302, 1024, 768, 0, 329}, // never past the screen's left edge
        {215, 900, 100, 302, 1024, 768, 143, 0},  // nor its top
        {1100, 110, 100, 302, 1024, 768, 0, 329}, // a child wider than the screen
        {215, 110, 800, 302, 1024, 768, 809, 329},
        {302, 532, 0, 302, 1024, 768, 0, 118},
        {400, 300, 10, 200, 1024, 768, 10, 234}, // centring would go left of the screen
    };
    for (const Row& r : rows) {
        const QPoint p =
            NearParentPosition(r.w, r.h, r.parentLeft, r.parentWidth, r.screenW, r.screenH);
        EXPECT_EQ(p.x(), r.left) << r.parentLeft;
        EXPECT_EQ(p.y(), r.top) << r.parentLeft;
    }
}

// The first submit sends each box's current item, with the fields in this fixed order.
TEST_F(SettingsTest, OptionsSendTheItemValuesInOrder) {
    QTest::mouseClick(tab()->按钮_提交设置参数, Qt::LeftButton);
    auto settings = Requests("/views/customer.mvc?method=setting");
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].body, "id=20460&transType=1&transCallerType=1&ringType=1&ringMode=1&"
                                "forbidFlag=1&isMsg=1&ringId=1");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("设置成功！"));
    EXPECT_EQ(platform.boxes[0].style, 64);
    EXPECT_EQ(platform.boxes[0].title, Gbk("恭喜"));

    // Values come from the items, not the indexes: index 1 gives transType=2 but 0 for the other
    // five fields. Index 3 of the tone box gives ringId=4.
    for (QComboBox* c : {tab()->组合框_转接类型, tab()->组合框_显示方式, tab()->组合框_来电模式,
                         tab()->组合框_彩铃, tab()->组合框_接听方式, tab()->组合框_留言})
        c->setCurrentIndex(1);
    tab()->组合框_免打扰提示音->setCurrentIndex(3);
    tab()->SubmitOptions();
    EXPECT_EQ(Requests("/views/customer.mvc?method=setting").back().body,
              "id=20460&transType=2&transCallerType=0&ringType=0&ringMode=0&forbidFlag=0&isMsg=0&"
              "ringId=4");
    const auto a = portal.account();
    EXPECT_EQ(a.forbidFlag, 0);
    EXPECT_EQ(a.ringId, 4);
    // The account tab shows the old settings until a refresh.
    EXPECT_EQ(Label("标签_接听方式")->text(), U("正常接听状态"));
    // Until this refresh the account tab still showed the old state.
    main->RefreshAccountOverview();
    EXPECT_EQ(Label("标签_接听方式")->text(), U("免打扰状态"));

    // With no item chosen the value sent is -1, which the portal refuses; the failure box is the
    // third shown.
    tab()->组合框_留言->setCurrentIndex(-1);
    tab()->SubmitOptions();
    EXPECT_NE(Requests("/views/customer.mvc?method=setting").back().body.find("&isMsg=-1&"),
              std::string::npos);
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[2].text, Gbk("设置失败！\n原因：服务器拒绝了该操作"));
    EXPECT_EQ(platform.boxes[2].style, 80);
    EXPECT_EQ(platform.boxes[2].title, Gbk("失败"));
}

// The checks run in the order of the rows, and each click shows only the first that fails. "Pw"
// against "pw" fails, so the comparison heeds case. No row sends a request.
TEST_F(SettingsTest, PasswordChecksComeInOrderAndTheOutcomeIsTold) {
    struct Row {
        QString oldPw, newPw, confirm;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"", "", "", "旧密码不能为空"},
        {"a", "", "", "新密码不能为空"},
        {"a", "b", "", "确认新密码不能为空"},
        {"a", "Pw", "pw", "两次密码输入不一样"},
    };
    for (const Row& r : rows) {
        tab()->编辑框_旧密码->setText(r.oldPw);
        tab()->编辑框_新密码->setText(r.newPw);
        tab()->编辑框_确认新密码->setText(r.confirm);
        platform.boxes.clear();
        QTest::mouseClick(tab()->按钮_修改密码, Qt::LeftButton);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, Gbk(r.message));
        EXPECT_EQ(platform.boxes[0].style, 48);
        EXPECT_EQ(platform.boxes[0].title, Gbk("错误"));
    }
    EXPECT_TRUE(Requests("/views/customer.mvc?method=changePassword").empty());

    tab()->编辑框_旧密码->setText(QStringLiteral("bad"));
    // & and = in a password are percent-encoded as %26 and %3D, so they cannot split the form
    // body.
    tab()->编辑框_新密码->setText(QStringLiteral("n&w=1"));
    tab()->编辑框_确认新密码->setText(QStringLiteral("n&w=1"));
    platform.boxes.clear();
    tab()->ChangePasswordClicked();
    EXPECT_EQ(Requests("/views/customer.mvc?method=changePassword").back().body,
              "id=20460&oldPassword=bad&newPassword=n%26w%3D1&renewPassword=n%26w%3D1");
    EXPECT_EQ(platform.boxes.back().text, Gbk("密码修改失败\n原因：服务器拒绝了该操作"));
    EXPECT_EQ(platform.boxes.back().style, 112);
    EXPECT_EQ(platform.boxes.back().title, Gbk("失败"));

    // A stored value is planted before the successful change. It stays "KEEP", so changing the
    // password does not rewrite the remembered one, and the new-password box keeps its text.
    WriteProfileValue(Proc().settingsPath, "phone", "pass", "KEEP");
    tab()->编辑框_旧密码->setText(QStringLiteral("zorvane8"));
    tab()->ChangePasswordClicked();
    EXPECT_EQ(platform.boxes.back().text, Gbk("密码修改成功"));
    EXPECT_EQ(platform.boxes.back().style, 64);
    EXPECT_EQ(platform.boxes.back().title, Gbk("成功"));
    EXPECT_EQ(portal.account().password, "n&w=1");
    EXPECT_EQ(Setting("phone", "pass"), "KEEP");
    EXPECT_EQ(tab()->编辑框_新密码->text(), QStringLiteral("n&w=1"));
}

// The group is hidden but its actions work once shown. An empty start prefix, then an empty end
// prefix, each move the focus to that box with no request and no box.
TEST_F(SettingsTest, BlacklistIsHiddenButWorksWhenShown) {
    EXPECT_TRUE(tab()->分组框_黑名单->isHidden());
    tab()->分组框_黑名单->show();
    tab()->AddBlacklist();
    EXPECT_EQ(main->focusWidget(), tab()->编辑框_开始字冠);
    tab()->编辑框_开始字冠->setText(QStringLiteral("0571"));
    tab()->AddBlacklist();
    EXPECT_EQ(main->focusWidget(), tab()->编辑框_结束字冠);
    EXPECT_TRUE(Requests("/views/blackNo.mvc").empty());
    EXPECT_TRUE(platform.boxes.empty());

    tab()->编辑框_结束字冠->setText(QStringLiteral("0572"));
    // Index 2 of the type box is sent as type=3.
    tab()->组合框_黑名单类型->setCurrentIndex(2);
    QTest::mouseClick(tab()->按钮_黑名单, Qt::LeftButton);
    EXPECT_EQ(Requests("/views/blackNo.mvc?method=save").back().body,
              "id=id&type=3&starttele=0571&endtele=0572&ringId=1&memo=");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("新增黑名单成功！"));
    EXPECT_EQ(platform.boxes[0].style, 64);
    EXPECT_EQ(platform.boxes[0].title, "");
    EXPECT_EQ(portal.account().blacklist.size(), 1u);

    tab()->编辑框_黑名单备注->setText(U("骚扰"));
    // The memo goes out as its UTF-8 bytes even though the reply is broken, and the failure keeps
    // the start prefix as typed.
    portal.SetFault("/views/blackNo.mvc", zvdev::Fault::NotUtf8);
    tab()->AddBlacklist();
    portal.ClearFaults();
    EXPECT_NE(
        Requests("/views/blackNo.mvc?method=save").back().body.find("&memo=%E9%AA%9A%E6%89%B0"),
        std::string::npos);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text,
              Gbk("新增黑名单失败！\n原因：服务器返回的页面不完整或已损坏"));
    EXPECT_EQ(platform.boxes[1].style, 16);
    EXPECT_EQ(tab()->编辑框_开始字冠->text(), QStringLiteral("0571"));
}

} // namespace

namespace {

// A tooltip asked of the widget at a point shows exactly the text.
bool TipShows(QWidget* w, const QPoint& at, const QString& text) {
    // A tip hides with a delay: a marker in its place tells a new tip from the last one.
    QToolTip::showText(w->mapToGlobal(at), QStringLiteral("-"));
    // The help event is sent straight to the widget at the point, as a hover would raise one, so
    // the tip shown is the widget's own answer.
    QHelpEvent e(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &e);
    // An exact match is needed, so a tip that is cut or different fails.
    return QToolTip::isVisible() && QToolTip::text() == text;
}

// The number has 16 digits, more than the 12 characters typing keeps, and the memo holds &, <, >
// and quotes. Both must come back from the page unchanged and go out unchanged.
TEST_F(SettingsTest, TheEditWindowSendsThePortalsNumberAndMemoAsTheyAre) {
    // A number longer than the boxes take by typing, and a memo the page escapes.
    const std::string memo = "家&办公室 <b>\"x\"'";
    portal.EditAccount([&memo](zvdev::Account& a) {
        a.forwards[0].number = "8613812345678901";
        a.forwards[0].memo = memo;
    });
    main->RefreshAccountOverview();
    SelectNumber(0);
    EXPECT_EQ(tab()->列表框_转接号码->item(0)->text(), QStringLiteral("8613812345678901"));
    EXPECT_EQ(tab()->标签_转接备注->text(), QString::fromStdString(memo));
    QPointer<ForwardEditWindow> w = tab()->EditSelected();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->编辑框_转接号码->text(), QStringLiteral("8613812345678901"));
    EXPECT_EQ(w->编辑框_转接备注->text(), QString::fromStdString(memo));
    QTest::mouseClick(w->按钮_确认修改, Qt::LeftButton);
    ZV_WAIT(!w);
    ASSERT_EQ(Requests("/views/phoneno.mvc?method=update").size(), 1u);
    EXPECT_NE(
        Requests("/views/phoneno.mvc?method=update")[0].body.find("&phoneno=8613812345678901&"),
        std::string::npos);
    // Edited without touching the memo, again and again: it stays what the user wrote.
    for (int round = 0; round < 2; ++round) {
        SelectNumber(0);
        w = tab()->EditSelected();
        w->编辑框_转接号码->setText(QStringLiteral("1381234567") + QString::number(round));
        w->Confirm();
        ZV_WAIT(!w);
    }
    // The number was edited twice without touching the memo, which stays exactly as planted. The
    // number ends as round 1 set it, 13812345671.
    EXPECT_EQ(portal.account().forwards[0].memo, memo);
    EXPECT_EQ(portal.account().forwards[0].number, "13812345671");
}

// The broken forwarding page still leaves the numbers listed, but without their ids. Each of the
// four actions only tells the user to refresh, and nothing is sent.
TEST_F(SettingsTest, WithoutTheNumbersIdNothingIsSentAndTheUserIsToldToRefresh) {
    // The forwarding page did not convert: the numbers are listed, their ids are not.
    portal.SetFault("/views/phoneno.mvc?method=index", zvdev::Fault::NotUtf8);
    main->RefreshAccountOverview();
    portal.ClearFaults();
    ASSERT_EQ(tab()->列表框_转接号码->count(), 2);
    portal.ClearLog();
    for (QPushButton* b :
         {tab()->按钮_置顶, tab()->按钮_上移, tab()->按钮_删除, tab()->按钮_编辑}) {
        SelectNumber(1);
        platform.boxes.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_EQ(platform.boxes.size(), 1u) << b->objectName().toStdString();
        EXPECT_EQ(platform.boxes[0].text,
                  Gbk("未能读取该号码的编号，请先点击“刷新显示”刷新号码列表"));
        EXPECT_EQ(platform.boxes[0].style, 48);
        EXPECT_EQ(platform.boxes[0].title, Gbk("请先刷新"));
    }
    EXPECT_TRUE(portal.log().empty());
}

// Before each row the account is reset to one number with id 101 and read in, so every row starts
// from the same list. The outcome is judged by how often the number appears in the list read after
// the add.
TEST_F(SettingsTest, AnAddIsConfirmedOnlyWhenTheListHoldsTheNumberOnceMore) {
    struct Row {
        const char* what;
        std::function<void(zvdev::DevPortal&)> before;
        QString number;
        const char* box;
    };
    const std::vector<Row> rows = {
        {"a number listed twice after the add", [](zvdev::DevPortal&) {},
         QStringLiteral("13812345678"), "添加成功！"},
        // Three more numbers reached the portal from elsewhere: it is full and refuses, and the
        // refreshed list holds the number as often as before.
        {"the portal refused a number it already holds",
         [](zvdev::DevPortal& p) {
             // One number plus three makes four, so the portal is full.
             p.EditAccount([](zvdev::Account& a) {
                 for (const char* n : {"13900000002", "13900000003", "13900000004"})
                     a.forwards.push_back({n, "", a.nextForwardId++});
             });
         },
         QStringLiteral("13812345678"), "添加失败！\n原因：服务器拒绝了该操作"},
        {"the refresh could not read the page",
         [](zvdev::DevPortal& p) {
             // Breaking the account page makes the refresh after the add unreadable, so the
             // outcome cannot be judged.
             p.SetFault("/views/myzorvane/main.jsp", zvdev::Fault::NotUtf8);
         },
         QStringLiteral("13900000005"), "添加结果未知，请点击“刷新显示”查看"},
    };
    for (const Row& r : rows) {
        portal.EditAccount([](zvdev::Account& a) {
            a.forwards = {{"13812345678", "", 101}};
            a.nextForwardId = 102;
        });
        main->RefreshAccountOverview();
        r.before(portal);
        platform.boxes.clear();
        tab()->编辑框_转接号码->setText(r.number);
        tab()->AddForwarding();
        // Cleared right after the add, so the fault cannot reach the next row's reset refresh.
        portal.ClearFaults();
        ASSERT_EQ(platform.boxes.size(), 1u) << r.what;
        EXPECT_EQ(platform.boxes[0].text, Gbk(r.box)) << r.what;
    }
}

// A long company, user type, memo, number and version text force cutting. A label counts as cut
// when its text is wider than its contents rect; rich text, empty labels and hidden labels are
// skipped.
TEST_F(SettingsTest, EveryTextFitsOrIsElidedWithTheWholeTextInItsTooltip) {
    portal.EditAccount([](zvdev::Account& a) {
        a.company = "杭州云帆科技有限公司上海分公司研发中心";
        a.userType = "个人用户（长期有效的特别优惠套餐）";
        a.forwards[0].memo = "家里的座机，晚上八点以后打这个号码";
        a.forwards[1].number = "0086057187654321000";
    });
    WriteProfileValue(Proc().settingsPath, "about", "ver", Gbk("3.2.1 正式版（2026年12月更新）"));
    main->RefreshAccountOverview();
    SelectNumber(0);
    int elided = 0;
    auto labelsOf = [&elided](QWidget* window) {
        for (QLabel* l : window->findChildren<QLabel*>()) {
            const bool rich = l->textFormat() == Qt::RichText ||
                              (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
            if (l->text().isEmpty() || !l->isVisibleTo(window) || rich) continue;
            if (l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width())
                continue;
            auto* e = dynamic_cast<ElidingLabel*>(l);
            // A cut label must be an eliding label that reports it elided and shows the whole text
            // in its tooltip. The ASSERT ends only the lambda.
            ASSERT_TRUE(e && e->elided())
                << "cut: " << l->objectName().toStdString() << " " << l->text().toStdString();
            EXPECT_TRUE(TipShows(e, {2, 2}, l->text())) << l->objectName().toStdString();
            ++elided;
        }
    };
    // The version text comes from the installation: whatever its length, it shows whole or cut
    // with its tooltip.
    for (QWidget* window :
         std::initializer_list<QWidget*>{main->OpenLoginWindow(), main->OpenAbout()}) {
        const int before = elided;
        labelsOf(window);
        // Each of the two windows must have exactly one cut label, the version text.
        EXPECT_EQ(elided, before + 1) << window->objectName().toStdString();
        window->close();
    }
    elided = 0;
    for (int page = 0; page < main->选择夹->count(); ++page) {
        main->选择夹->setCurrentIndex(page);
        labelsOf(main);
        // Every visible combo box must be an eliding one. Each item is tried in turn, and index 0
        // is restored afterward.
        for (QComboBox* c : main->findChildren<QComboBox*>()) {
            if (!c->isVisibleTo(main)) continue;
            auto* e = dynamic_cast<ElidingComboBox*>(c);
            ASSERT_TRUE(e) << c->objectName().toStdString();
            for (int i = 0; i < c->count(); ++i) {
                c->setCurrentIndex(i);
                if (e->elided()) {
                    EXPECT_TRUE(TipShows(e, {2, 2}, c->itemText(i)))
                        << c->objectName().toStdString();
                    ++elided;
                }
            }
            c->setCurrentIndex(0);
        }
    }
    EXPECT_GE(elided, 3); // the company, the memo, the long caller number at least
    // The announcements differ only at their ends: they fit whole.
    auto* vox = dynamic_cast<ElidingComboBox*>(tab()->组合框_免打扰提示音);
    for (int i = 0; i < vox->count(); ++i) {
        vox->setCurrentIndex(i);
        EXPECT_FALSE(vox->elided()) << vox->currentText().toStdString();
    }
    // The list cuts what is too wide and shows it whole in the tooltip; what fits has none.
    QListWidget* list = tab()->列表框_转接号码;
    main->选择夹->setCurrentWidget(tab());
    // At 90 pixels the long number is cut and its tooltip shows it whole. At 400 it fits, and no
    // tip with that text shows.
    list->resize(90, list->height());
    EXPECT_TRUE(TipShows(list->viewport(), list->visualItemRect(list->item(1)).center(),
                         QStringLiteral("0086057187654321000")));
    list->resize(400, list->height());
    EXPECT_FALSE(TipShows(list->viewport(), list->visualItemRect(list->item(1)).center(),
                          QStringLiteral("0086057187654321000")));
}

} // namespace
