// Forwarding plans against the stand-in portal: saved from what the refresh read, switched to
// with one question and one message, checked at every refresh, switched on a schedule.
#include "devportal/devportal.h"
#include "portal/planfile.h"
#include "store/clock.h"
#include "tests/support/signed_in.h"

#include <sys/stat.h>

using namespace zv;
using zvtest::SignedInTest;

namespace {

// A portal state: its numbers with their memos (UTF-8) and the seven options.
struct Forwarding {
    std::vector<std::pair<std::string, std::string>> forwards;
    std::array<int, 7> options;
};

const Forwarding kHome{{{"13812345678", "我的手机"}, {"057187654321", "办公室"}},
                       {1, 1, 1, 1, 1, 1, 1}};
const Forwarding kOffice{
    {{"13900001111", "前台 & <总机> \"A\" 'B'"}, {"13812345678", "我的手机"}, {"13700002222", ""}},
    {2, 0, 1, 1, 1, 0, 3}};
const Forwarding kRoad{{{"13700002222", "路上"},
                        {"13812345678", "手机"},
                        {"13600003333", "司机"},
                        {"13500004444", "酒店"}},
                       {1, 1, 0, 0, 0, 1, 4}};

std::string Shown(const Forwarding& s) {
    std::string out;
    for (const auto& [number, memo] : s.forwards)
        out += number + ":" + memo + ",";
    for (int o : s.options)
        out += std::to_string(o);
    return out;
}

ForwardingOptions OptionsOf(const std::array<int, 7>& o) {
    return {o[0], o[1], o[2], o[3], o[4], o[5], o[6]};
}

class PlanTest : public SignedInTest {
  protected:
    PlanKeeper& plans() { return *main->plans; }
    void SetPortal(const Forwarding& s) {
        portal.EditAccount([&s](zvdev::Account& a) {
            a.forwards.clear();
            for (const auto& [number, memo] : s.forwards)
                a.forwards.push_back({number, memo, a.nextForwardId++});
            int* const fields[] = {&a.transType,  &a.transCallerType, &a.ringType, &a.ringMode,
                                   &a.forbidFlag, &a.isMsg,           &a.ringId};
            for (size_t i = 0; i < 7; ++i)
                *fields[i] = s.options[i];
        });
    }
    std::string PortalShows() {
        const zvdev::Account a = portal.account();
        Forwarding s{{},
                     {a.transType, a.transCallerType, a.ringType, a.ringMode, a.forbidFlag, a.isMsg,
                      a.ringId}};
        for (const auto& f : a.forwards)
            s.forwards.emplace_back(f.number, f.memo);
        return Shown(s);
    }
    // Saves the setting as the portal holds it, the lists showing the options the account page
    // does not.
    void SaveAs(const Forwarding& s, const char* name) {
        SetPortal(s);
        ASSERT_TRUE(main->RefreshAccountOverview().accepted());
        main->settingsTab->ShowOptions(OptionsOf(s.options));
        platform.texts.push_back(U(name));
        plans().SaveCurrent();
        ASSERT_NE(FindPlan(PlanBook{plans().Plans(), {}, 0}, Gbk(name)), nullptr);
    }
    SwitchOutcome SwitchTo(const char* name) {
        platform.boxes.clear();
        platform.answers.push_back(kYes);
        return plans().SwitchAsking(Gbk(name));
    }
    QString PlanLabel() { return main->accountTab->标签_呼转方案->text(); }
};

TEST_F(PlanTest, SwitchingBetweenThreePlansAndBackLeavesThePortalAsEachOne) {
    SaveAs(kHome, "家里");
    SaveAs(kOffice, "公司");
    SaveAs(kRoad, "路上");
    ASSERT_EQ(plans().Plans().size(), 3u);
    // The options the account page does not show came from the lists: not known to be there.
    EXPECT_EQ(plans().ActivePlan(), "");
    EXPECT_EQ(PlanLabel(), U("无"));

    const std::pair<const char*, const Forwarding*> route[] = {
        {"家里", &kHome}, {"公司", &kOffice}, {"路上", &kRoad}, {"家里", &kHome}};
    for (const auto& [name, setting] : route) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SwitchTo(name), SwitchOutcome::Switched);
        EXPECT_EQ(PortalShows(), Shown(*setting));
        ASSERT_EQ(platform.boxes.size(), 2u);
        EXPECT_EQ(platform.boxes[0].text.rfind(Gbk("切换到呼转方案“") + Gbk(name) + Gbk("”？")),
                  0u);
        EXPECT_EQ(platform.boxes[0].style, box::kYesNoButtons | box::kQuestionIcon);
        EXPECT_EQ(platform.boxes[1].text, Gbk("已切换到呼转方案“") + Gbk(name) + Gbk("”"));
        EXPECT_EQ(platform.boxes[1].style, box::kOkButton | box::kInformationIcon);
        EXPECT_EQ(plans().ActivePlan(), Gbk(name));
        EXPECT_EQ(PlanLabel(), U(name));
    }
    // The question lists the steps; a plan the portal equals needs no request but the reading.
    EXPECT_NE(platform.boxes[0].text.find(Gbk("将要进行的更改：")), Text::npos);
    portal.ClearLog();
    EXPECT_EQ(SwitchTo("家里"), SwitchOutcome::Switched);
    EXPECT_NE(platform.boxes[0].text.find(Gbk("已与该方案相同")), Text::npos);
    for (const auto& r : portal.log())
        EXPECT_EQ(r.method, "GET") << r.target;
    // Another program's request, asked about as the menu asks; No changes nothing, and a name
    // no plan has is the program's answer alone.
    platform.boxes.clear();
    platform.answers.push_back(kNo);
    std::vector<ServiceAnswer> answers;
    auto keep = [&answers](const ServiceAnswer& a) { answers.push_back(a); };
    main->service().Call(QStringLiteral("SwitchPlan"), {U("公司")}, {}, keep);
    main->service().Call(QStringLiteral("SwitchPlan"), {U("度假")}, {}, keep);
    main->service().Call(QStringLiteral("ListPlans"), {}, {}, keep);
    ZV_WAIT(answers.size() == 3u);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.rfind(Gbk("切换到呼转方案“公司”？")), 0u);
    EXPECT_EQ(answers[0].value.toString(), QStringLiteral("declined"));
    EXPECT_EQ(answers[1].error, QLatin1String(errors::kNoSuchPlan));
    EXPECT_EQ(answers[2].value.toMap().value(QStringLiteral("names")).toStringList(),
              (QStringList{U("家里"), U("公司"), U("路上")}));
    EXPECT_EQ(answers[2].value.toMap().value(QStringLiteral("active")).toString(), U("家里"));
    EXPECT_EQ(PortalShows(), Shown(kHome));
    // The file keeps the plans and the one in force.
    const PlanBook book = ReadPlanBook(Proc().plansPath);
    ASSERT_EQ(book.plans.size(), 3u);
    EXPECT_EQ(book.active, Gbk("家里"));
    EXPECT_EQ(GbkToUtf8(book.plans[1].numbers[0].memo), kOffice.forwards[0].second);
}

TEST_F(PlanTest, AChangeMadeElsewhereIsToldOnceAndOneMadeHereIsNot) {
    SaveAs(kHome, "家里");
    ASSERT_EQ(SwitchTo("家里"), SwitchOutcome::Switched);
    portal.EditAccount([](zvdev::Account& a) { a.forwards[1].memo = "别处改的"; });
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(main->RefreshAccountOverview().accepted());
    ASSERT_EQ(platform.notices.size(), 1u);
    EXPECT_EQ(platform.notices[0].text, Gbk("呼转设置已在别处更改，与方案“家里”不同"));
    EXPECT_EQ(plans().ActivePlan(), "");
    EXPECT_EQ(PlanLabel(), U("已在别处更改"));
    EXPECT_EQ(ReadPlanBook(Proc().plansPath).active, "");

    // A change made here ends the plan in force without a word.
    ASSERT_EQ(SwitchTo("家里"), SwitchOutcome::Switched);
    main->settingsTab->列表框_转接号码->setCurrentRow(0);
    platform.answers.push_back(kYes);
    main->settingsTab->DeleteSelected();
    EXPECT_EQ(platform.boxes.back().text, Gbk("删除成功！"));
    EXPECT_EQ(platform.notices.size(), 1u);
    EXPECT_EQ(plans().ActivePlan(), "");
    EXPECT_EQ(PlanLabel(), U("无"));

    // Options the portal took after the last refresh are what a plan saved now holds; all seven
    // known, it is the plan in force.
    const ForwardingOptions sent{2, 0, 0, 0, 0, 0, 2};
    main->settingsTab->ShowOptions(sent);
    main->settingsTab->SubmitOptions();
    ASSERT_EQ(platform.boxes.back().text, Gbk("设置成功！"));
    platform.texts.push_back(U("免打扰"));
    plans().SaveCurrent();
    EXPECT_EQ(plans().Plans().back().options, sent);
    EXPECT_EQ(plans().ActivePlan(), Gbk("免打扰"));
    ASSERT_TRUE(main->RefreshAccountOverview().accepted());
    EXPECT_EQ(plans().ActivePlan(), Gbk("免打扰"));
    EXPECT_EQ(platform.notices.size(), 1u);
}

TEST_F(PlanTest, ANameIsRefusedUntilItCanBeKept) {
    struct Row {
        QString typed;
        std::vector<int> answers; // to the questions it brings
        const char* told;         // the message it brings first, or ""
    };
    SaveAs(kHome, "家里");
    const std::vector<Row> rows = {
        {QStringLiteral("   "), {}, "方案名称不能为空"},
        {U("家😀"), {}, "方案名称中有无法保存的字符"},
        {QString(41, QLatin1Char('x')), {}, "方案名称最长20个汉字或40个字母"},
        {U("家里"), {kNo}, "已有名为“家里”的方案，要替换它吗？"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.toStdString());
        platform.boxes.clear();
        platform.texts = {r.typed, std::nullopt}; // refused, then cancelled
        platform.answers.assign(r.answers.begin(), r.answers.end());
        plans().SaveCurrent();
        ASSERT_FALSE(platform.boxes.empty());
        EXPECT_EQ(platform.boxes[0].text, Gbk(r.told));
        EXPECT_TRUE(platform.texts.empty());
        EXPECT_EQ(platform.asked.back().initial, r.typed.trimmed()) << "asked again as typed";
    }
    EXPECT_EQ(plans().Plans().size(), 1u);
    // Twenty at most: a twenty-first only by replacing one.
    for (int i = 1; i < 20; ++i) {
        platform.texts.push_back(QStringLiteral("p%1").arg(i));
        plans().SaveCurrent();
    }
    ASSERT_EQ(plans().Plans().size(), 20u);
    platform.boxes.clear();
    platform.texts = {QStringLiteral("p20"), std::nullopt};
    plans().SaveCurrent();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text.rfind(Gbk("最多只能保存20个呼转方案")), 0u);
    // A file that cannot be written is told, and nothing changes.
    ::chmod(Proc().plansPath.c_str(), 0444);
    platform.boxes.clear();
    platform.texts = {QStringLiteral("p1")};
    platform.answers = {kYes};
    plans().SaveCurrent();
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text.rfind(Gbk("无法保存呼转方案：文件无法写入")), 0u);
    EXPECT_EQ(plans().Plans().size(), 20u);
}

TEST_F(PlanTest, TheManageWindowRenamesMovesRemovesAndSchedulesAtOnce) {
    SaveAs(kHome, "家里");
    SaveAs(kOffice, "公司");
    ASSERT_EQ(SwitchTo("家里"), SwitchOutcome::Switched);
    PlansWindow* w = plans().OpenManager();
    EXPECT_EQ(w->parentWidget(), main);
    EXPECT_TRUE(w->windowFlags() & Qt::Dialog);
    EXPECT_EQ(w->列表框_方案->count(), 2);
    EXPECT_NE(w->编辑框_方案内容->toPlainText().indexOf(U("接听方式：正常接听状态")), -1);

    platform.texts.push_back(U("家 & 里"));
    w->RenameSelected();
    EXPECT_EQ(plans().ActivePlan(), Gbk("家 & 里"));
    EXPECT_EQ(PlanLabel(), U("家 & 里"));
    w->MoveSelected(false);
    EXPECT_EQ(ReadPlanBook(Proc().plansPath).plans[1].name, Gbk("家 & 里"));
    w->选择框_按时切换->setChecked(true); // workdays by default
    w->时间框_切换时间->setTime(QTime(8, 30));
    EXPECT_EQ(ReadPlanBook(Proc().plansPath).plans[1].schedule, (Schedule{kWorkdays, 510}));
    EXPECT_NE(w->列表框_方案->item(1)->text().indexOf(U("工作日 08:30")), -1);
    platform.answers.push_back(kYes);
    w->RemoveSelected();
    EXPECT_EQ(plans().Plans().size(), 1u);
    EXPECT_EQ(plans().ActivePlan(), "");
    EXPECT_EQ(platform.boxes.back().text, Gbk("确定删除呼转方案“家 & 里”吗？"));
}

// The next moment the schedule falls due after the real time, so the sign-in's watch lies
// before it.
std::time_t NextWorkday830() {
    return *NextDue({kWorkdays, 510}, std::time(nullptr) + 86400);
}

TEST_F(PlanTest, AScheduleAppliesAtItsTimeAndAMissedOneIsOfferedAtTheNextSignIn) {
    std::time_t now = std::time(nullptr);
    SetClock([&now] { return now; });
    struct Restore {
        ~Restore() { SetClock(nullptr); }
    } restore;
    SaveAs(kOffice, "公司");
    SaveAs(kHome, "家里");
    ASSERT_TRUE(plans().SchedulePlan(0, {kWorkdays, 510}));
    const std::time_t due = NextWorkday830();
    now = due - 60;
    plans().Tick();
    EXPECT_EQ(PortalShows(), Shown(kHome)) << "before its time";
    now = due + 5;
    plans().Tick();
    EXPECT_EQ(PortalShows(), Shown(kOffice));
    ASSERT_EQ(platform.notices.size(), 1u);
    EXPECT_EQ(platform.notices[0].text, Gbk("已切换到呼转方案“公司”"));
    EXPECT_TRUE(platform.boxes.empty()) << "no question";
    plans().Tick();
    EXPECT_EQ(platform.notices.size(), 1u) << "once";

    // Signed out over the next one: not applied by itself, offered after the sign-in.
    SetPortal(kHome);
    LoginWindow* login = main->OpenLoginWindow();
    const std::time_t next = *NextDue({kWorkdays, 510}, due);
    now = next + 3600;
    plans().Tick();
    EXPECT_EQ(PortalShows(), Shown(kHome));
    platform.answers = {kYes};
    login->编辑框_用户->setText(QStringLiteral("95013825"));
    login->编辑框_密码->setText(QStringLiteral("zorvane8"));
    login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
    login->SignIn();
    ZV_WAIT(platform.boxes.size() >= 2u);
    EXPECT_EQ(platform.boxes[0].text, Gbk("错过了 08:30 的方案“公司”，现在切换吗？"));
    EXPECT_EQ(platform.boxes[1].text, Gbk("已切换到呼转方案“公司”"));
    EXPECT_EQ(PortalShows(), Shown(kOffice));
}

// A fault at each step of one switch: the first reading (0) and the four steps it plans.
struct FaultCase {
    const char* fault; // "cut", "refuse", "expire"
    int step;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.fault << " before reading " << c.step;
}

class PlanFaultTest : public PlanTest, public ::testing::WithParamInterface<FaultCase> {};

const Forwarding kBefore{{{"13800000001", "甲"}, {"13800000002", "乙"}, {"13800000003", "丙"}},
                         {1, 1, 1, 1, 1, 1, 1}};
const Forwarding kTrip{{{"13800000003", "丙"}, {"13800000005", "戊"}}, {2, 1, 1, 1, 0, 1, 1}};
// Top, removal, change in place, options.
const char* const kStepPaths[] = {
    "/views/phoneno.mvc?method=order", "//views/phoneno.mvc?method=removeAll",
    "/views/phoneno.mvc?method=update", "/views/customer.mvc?method=setting"};

TEST_P(PlanFaultTest, NamesTheStepAndNeverClaimsThePlanUnlessThePortalEqualsIt) {
    const FaultCase c = GetParam();
    const std::string fault = c.fault;
    SaveAs(kTrip, "出差");
    SetPortal(kBefore);
    ASSERT_TRUE(main->RefreshAccountOverview().accepted());
    if (fault == "cut") {
        portal.SetFault(kStepPaths[c.step - 1], zvdev::Fault::Cut);
    } else {
        // Before the request that follows the c.step-th reading of the list: each reading
        // builds the list anew, which drops the mark put on its first item.
        QListWidget* list = main->settingsTab->列表框_转接号码;
        list->item(0)->setData(Qt::UserRole + 50, true);
        auto readings = std::make_shared<int>(0);
        zv::SetEventPump([this, list, readings, fault, step = c.step] {
            if (list->count() > 0 && !list->item(0)->data(Qt::UserRole + 50).isValid()) {
                list->item(0)->setData(Qt::UserRole + 50, true);
                ++*readings;
            }
            if (*readings == step) {
                *readings = -1;
                if (fault == "refuse")
                    portal.SetFault("", zvdev::Fault::Refuse);
                else
                    portal.ExpireSessions();
            }
            QCoreApplication::processEvents();
            return platform.ends == 0;
        });
    }
    const SwitchOutcome outcome = SwitchTo("出差");
    ASSERT_GE(platform.boxes.size(), 2u);
    const Text told = platform.boxes[1].text;
    const Text stepWords = Gbk("第") + FromNumber(c.step) + Gbk("步（");
    if (fault == "cut" && c.step < 4) {
        // A damaged reply is no failure: the list read afresh shows the step done.
        EXPECT_EQ(outcome, SwitchOutcome::Switched);
        EXPECT_EQ(told, Gbk("已切换到呼转方案“出差”"));
    } else if (fault == "cut") {
        EXPECT_EQ(outcome, SwitchOutcome::Unknown);
        EXPECT_EQ(told.rfind(Gbk("切换到呼转方案“出差”的结果未知\n第4步（提交呼转选项")), 0u);
        EXPECT_EQ(platform.boxes[1].title, Gbk("结果未知"));
    } else if (fault == "refuse") {
        EXPECT_EQ(outcome, SwitchOutcome::Failed);
        EXPECT_EQ(told.rfind(Gbk("未能切换到呼转方案“出差”")), 0u);
        EXPECT_NE(told.find(c.step == 0 ? Gbk("未能读取当前的呼转设置") : stepWords), Text::npos);
        EXPECT_NE(told.find(Gbk("原因：无法连接到服务器")), Text::npos);
        portal.ClearFaults();
    } else {
        EXPECT_EQ(outcome, SwitchOutcome::Lapsed);
        EXPECT_EQ(told, Gbk("登录已超时，请重新登录"));
        EXPECT_EQ(platform.boxes.size(), 2u);
        EXPECT_NE(main->loginWindow(), nullptr);
    }
    // Each step sent once, up to the one that met the fault; none after it.
    const int reached = fault == "refuse" ? c.step - 1 : fault == "cut" ? 4 : c.step;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Requests(kStepPaths[i]).size(), i < reached ? 1u : 0u) << kStepPaths[i];
    const bool active = plans().ActivePlan() == Gbk("出差");
    EXPECT_EQ(active, outcome == SwitchOutcome::Switched);
    if (active) {
        EXPECT_EQ(PortalShows(), Shown(kTrip));
    }
    EXPECT_EQ(PlanLabel(), active ? U("出差") : U("无"));
}

std::vector<FaultCase> FaultCases() {
    std::vector<FaultCase> out;
    for (int step = 1; step <= 4; ++step)
        out.push_back({"cut", step});
    for (const char* fault : {"refuse", "expire"})
        for (int step = 0; step <= 4; ++step)
            out.push_back({fault, step});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EachStep, PlanFaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& i) {
                             return std::string(i.param.fault) + std::to_string(i.param.step);
                         });

} // namespace
