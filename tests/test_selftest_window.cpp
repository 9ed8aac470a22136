// "检查门户" and the word a refresh gives when the portal's page no longer holds a value.
#include "devportal/faults.h"
#include "net/charset.h"
#include "tests/support/signed_in.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace zv;
using zvtest::SignedInTest;

namespace {

class SelfTestWindowTest : public SignedInTest {};

TEST_F(SelfTestWindowTest, NamesWhatIsMissingSendsNothingAndCopiesAReportWithoutTheAccount) {
    portal.SetFault("/views/myzorvane", zvdev::Fault::AlterBalance);
    SelfTestWindow* w = main->OpenSelfTest();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), main);
    ZV_WAIT(w->按钮_复制诊断信息->isEnabled());
    EXPECT_EQ(w->编辑框_发现->toPlainText(), U("帐户页面中找不到“余额”\n"));
    EXPECT_TRUE(w->标签_结论->text().startsWith(U("客户端在门户页面中找不到以下内容")));
    for (const auto& r : portal.log())
        EXPECT_EQ(r.method, "GET") << r.target;

    QTest::mouseClick(w->按钮_复制诊断信息, Qt::LeftButton);
    const std::string report = QGuiApplication::clipboard()->text().toStdString();
    EXPECT_NE(report.find("帐户页面中找不到“余额”"), std::string::npos);
    for (const char* secret : {"95013825", "zorvane8", "张伟", "13812345678"})
        EXPECT_EQ(report.find(secret), std::string::npos) << secret;

    // Found whole again: the window says so.
    portal.ClearFaults();
    QTest::mouseClick(w->按钮_重新检查, Qt::LeftButton);
    ZV_WAIT(w->标签_结论->text() == U("门户页面中客户端所需的内容都能找到。"));
    EXPECT_FALSE(w->编辑框_发现->isVisible());
}

TEST_F(SelfTestWindowTest, ARefreshThatMissesAValueTellsOnceWithTheFinding) {
    portal.SetFault("/views/myzorvane", zvdev::Fault::AlterBalance);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(main->RefreshAccountOverview().accepted());
    EXPECT_EQ(Label("标签_余额")->text(), U("失败 元"));
    ASSERT_EQ(platform.notices.size(), 1u);
    EXPECT_NE(GbkToUtf8(platform.notices[0].text).find("帐户页面中找不到“余额”"),
              std::string::npos);

    // Where no notices show, a message box after the refresh, once; a page read whole in
    // between makes a later change worth telling again.
    platform.notifies = false;
    portal.ClearFaults();
    main->dialTab->Refresh();
    portal.SetFault("/views/phoneno", zvdev::Fault::AlterRows);
    main->dialTab->Refresh();
    main->dialTab->Refresh();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].title, Gbk("门户页面可能已改变"));
    EXPECT_NE(GbkToUtf8(platform.boxes[0].text).find("转接号码页面中找不到转接号码的删除链接"),
              std::string::npos);
    EXPECT_EQ(platform.notices.size(), 1u);
}

} // namespace
