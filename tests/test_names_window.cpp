// Names as people have them: a character GB2312 or GBK lacks locks no page, no change and no
// sign-in.
#include "gui/windows/forwardedit.h"
#include "tests/support/signed_in.h"

using namespace zv;
using zvtest::SignedInTest;

namespace {

class NamesTest : public SignedInTest {
  protected:
    SettingsTab* tab() { return main->settingsTab; }
    void SelectNumber(int row) {
        tab()->列表框_转接号码->setCurrentRow(row);
        ASSERT_FALSE(tab()->列表框_转接号码->selectedItems().isEmpty());
    }
    std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        for (const auto& f : portal.account().forwards)
            out.push_back(f.number);
        return out;
    }
};

// Names GB2312 lacks (喆) and characters GBK lacks (an emoji, put there on the portal's own
// pages) lock nothing: every other memo reads, and every change of a number works.
TEST_F(NamesTest, ANameCharacterLocksNoPage) {
    tab()->编辑框_转接号码->setText(QStringLiteral("13900000007"));
    tab()->编辑框_备注->setText(U("王喆"));
    tab()->AddForwarding();
    portal.EditAccount([](zvdev::Account& a) {
        a.forwards.push_back({"13900000008", "\xF0\x9F\x98\x80 Tom", a.nextForwardId++});
        a.name = "王喆";
    });
    ASSERT_TRUE(main->RefreshAccountOverview().accepted());
    auto memo = [this](int row) {
        SelectNumber(row);
        return tab()->标签_转接备注->text();
    };
    ASSERT_EQ(tab()->列表框_转接号码->count(), 4);
    EXPECT_EQ(memo(0), U("我的手机"));
    EXPECT_EQ(memo(2), U("王喆"));
    EXPECT_EQ(memo(3), U("? Tom"));
    EXPECT_EQ(Label("标签_客户名称")->text(), U("王喆"));

    platform.boxes.clear();
    platform.answers = {kYes};
    SelectNumber(1);
    tab()->DeleteSelected();
    SelectNumber(2);
    tab()->MoveSelected(true);
    SelectNumber(1);
    tab()->MoveSelected(false);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"13812345678", "13900000008", "13900000007"}));
    SelectNumber(1);
    QPointer<ForwardEditWindow> w = tab()->EditSelected();
    w->编辑框_转接备注->setText(U("公司"));
    w->Confirm();
    ZV_WAIT(!w);
    EXPECT_EQ(portal.account().forwards[1].memo, "公司");
    std::vector<std::string> told;
    for (const auto& b : platform.boxes)
        told.push_back(b.text);
    EXPECT_EQ(told,
              (std::vector<std::string>{Gbk("确定删除号码:057187654321吗?"), Gbk("删除成功！"),
                                        Gbk("置顶成功！"), Gbk("上移成功！"), Gbk("修改成功！")}));
}

class LoginAloneTest : public zvtest::WindowTest {};

// The account page with a name GB2312 lacks signs in and shows it.
TEST_F(LoginAloneTest, AnAccountNameGb2312LacksSignsIn) {
    portal.EditAccount([](zvdev::Account& a) {
        a.name = "王喆";
        a.company = "\xF0\x9F\x98\x80 工作室";
    });
    auto* m = new MainWindow(platform, {QStringLiteral("zorvane")}, MainWindow::Build::LoginFirst);
    m->Start();
    LoginWindow* login = m->loginWindow();
    login->编辑框_用户->setText(QStringLiteral("95013825"));
    login->编辑框_密码->setText(QStringLiteral("zorvane8"));
    login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
    login->SignIn();
    ASSERT_TRUE(m->signedIn());
    EXPECT_EQ(m->findChild<QLabel*>(U("标签_客户名称"))->text(), U("王喆"));
    EXPECT_EQ(m->findChild<QLabel*>(U("标签_客户单位"))->text(), U("? 工作室"));
    EXPECT_TRUE(platform.boxes.empty());
}

} // namespace
