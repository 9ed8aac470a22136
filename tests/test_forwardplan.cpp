/*
 * Checks the forwarding planner, the schedule and the plan file. PlanSteps turns a ForwardingState
 * into the steps that reach a ForwardPlan, and the tests replay those steps with AfterStep to
 * check the list they leave. Compare and DifferenceWords say what differs. StateOf builds a state
 * from the account page and what was last sent, and StepsWords tells the steps in words.
 * ParseSchedule, LastDue, NextDue and DueWords are checked in local time, and WritePlanBook and
 * ReadPlanBook are checked against a file in a fresh temporary folder for each test.
 */
#include "portal/commandline.h"
#include "portal/forwardplan.h"
#include "portal/planfile.h"
#include "portal/planwords.h"
#include "store/profile.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zv;

namespace {

using Kind = PlanStep::Kind;

// Five numbers that differ in both number and memo, so any mix-up between two entries shows.
const PlanNumber A{"13800000001", Gbk("甲")}, B{"13800000002", Gbk("乙")},
    C{"13800000003", Gbk("丙")}, D{"13800000004", Gbk("丁")}, E{"13800000005", Gbk("戊")};
// Every option is 1. States and plans built with it agree on options, so a test that wants an
// options difference has to change a field itself.
constexpr ForwardingOptions kFirst{1, 1, 1, 1, 1, 1, 1};

// Gives each number an id from FromNumber, counting up from 101 in list order. Three numbers get
// the ids made from 101, 102 and 103.
ForwardingState StateWith(const std::vector<PlanNumber>& numbers,
                          const ForwardingOptions& options = kFirst) {
    ForwardingState s;
    int id = 101;
    for (const PlanNumber& n : numbers)
        s.numbers.push_back({n.number, n.memo, FromNumber(id++)});
    s.options = options;
    return s;
}

// Every plan gets the same name and an empty schedule, since only its numbers and options matter
// to the planner.
ForwardPlan PlanWith(const std::vector<PlanNumber>& numbers,
                     const ForwardingOptions& options = kFirst) {
    return {Gbk("家里"), numbers, options, {}};
}

// Counts entries by number alone, ignoring memos, to bound how often one number may appear.
size_t Count(const std::vector<PlanNumber>& n, const Text& number) {
    size_t c = 0;
    for (const PlanNumber& x : n)
        c += x.number == number;
    return c;
}

// Each row gives the fewest steps. The replay below also checks that every step goes through lists
// the portal accepts: no more than four numbers, and no number repeated beyond what the plan
// holds.
TEST(Planner, TheFewestStepsReachThePlanThroughListsThePortalTakes) {
    const PlanNumber quoted{"13800000006", "a&b <c> \"d\" 'e'"};
    struct Row {
        const char* what;
        std::vector<PlanNumber> now, wanted;
        size_t steps;
        std::vector<PlanStep> exactly; // when one answer is the only sensible one
    };
    const std::vector<Row> rows = {
        {"equal: nothing to do", {A, B}, {A, B}, 0, {}},
        {"both empty", {}, {}, 0, {}},
        {"two swapped: one move to the top", {A, B}, {B, A}, 1, {{Kind::Top, 1, {}}}},
        {"the last one up", {A, B, C}, {A, C, B}, 1, {{Kind::Up, 2, {}}}},
        {"the last of four to the top", {A, B, C, D}, {D, A, B, C}, 1, {{Kind::Top, 3, {}}}},
        {"the first of four to the end: out and in again", {A, B, C, D}, {B, C, D, A}, 2, {}},
        {"reversed", {A, B, C, D}, {D, C, B, A}, 3, {}},
        {"a full list, one changed in place",
         {A, B, C, D},
         {A, B, C, E},
         1,
         {{Kind::Update, 3, E}}},
        {"a full list with a new first: no fifth number on the way",
         {A, B, C, D},
         {E, A, B, C},
         2,
         {}},
        {"an empty plan", {A, B}, {}, 2, {}},
        {"from nothing", {}, {A, B}, 2, {{Kind::Add, -1, A}, {Kind::Add, -1, B}}},
        {"only a memo",
         {A},
         {{A.number, quoted.memo}},
         1,
         {{Kind::Update, 0, {A.number, quoted.memo}}}},
        {"memos with & < > \" ' kept whole", {quoted, A}, {A, quoted}, 1, {{Kind::Top, 1, {}}}},
        {"one number for another", {A}, {B}, 1, {{Kind::Update, 0, B}}},
        {"no number twice on the way", {A, B}, {B, C}, 2, {}},
        {"a number the plan holds twice", {A}, {A, A}, 1, {{Kind::Add, -1, A}}},
        {"blanks around a memo are no difference", {{A.number, A.memo + "  "}}, {A}, 0, {}},
    };
    // Rows without an exact answer are checked only by step count and by the replay.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const ForwardingState state = StateWith(r.now);
        const std::vector<PlanStep> steps = PlanSteps(state, PlanWith(r.wanted));
        EXPECT_EQ(steps.size(), r.steps);
        if (!r.exactly.empty()) {
            EXPECT_EQ(steps, r.exactly);
        }
        // Replays from the state's numbers. With {A} to {A, A}, A may appear twice on the way
        // because the plan holds it twice. In every other row a number may appear at most once.
        std::vector<PlanNumber> numbers = PlanNumbers(state.numbers);
        for (const PlanStep& step : steps) {
            // StateWith and PlanWith both use kFirst here, so an options step would be wrong.
            ASSERT_NE(step.kind, Kind::Options);
            numbers = AfterStep(numbers, step);
            EXPECT_LE(numbers.size(), 4u);
            for (const PlanNumber& n : numbers)
                EXPECT_LE(Count(numbers, n.number), std::max<size_t>(1, Count(r.wanted, n.number)))
                    << n.number;
        }
        // The final list must equal the plan, order and memos included.
        EXPECT_EQ(numbers, r.wanted);
    }
}

TEST(Planner, OneOptionsPostLastWhenAnOptionDiffersOrIsUnread) {
    ForwardingOptions other = kFirst;
    other.forbidFlag = 0;
    ForwardingOptions unread = kFirst;
    // kUnread marks an option that was never read from the page. Such an option is treated as
    // differing, so the options are posted again.
    unread.ringId = kUnread;
    // With the same list and the same fully read options, no step is needed at all.
    EXPECT_TRUE(PlanSteps(StateWith({A}), PlanWith({A})).empty());
    for (const ForwardingOptions& now : {other, unread}) {
        const auto steps = PlanSteps(StateWith({A, B}, now), PlanWith({B, A}));
        ASSERT_EQ(steps.size(), 2u);
        // The number steps come first, and the single options post is always last.
        EXPECT_EQ(steps[0].kind, Kind::Top);
        EXPECT_EQ(steps[1].kind, Kind::Options);
    }
}

// Compare skips unread options unless its last argument asks it to be strict. In strict mode it
// lists their indexes: isMsg is index 5 and transType is index 0.
TEST(Planner, ComparesWhatWasReadAndIsStrictAboutTheRestOnlyWhenAsked) {
    ForwardingState state = StateWith({A, B});
    state.options.isMsg = kUnread;
    const ForwardPlan plan = PlanWith({A, B});
    EXPECT_FALSE(Compare(state, plan, false).any());
    EXPECT_EQ(Compare(state, plan, true).options, std::vector<int>{5});
    state.options.transType = 2;
    state.numbers.pop_back();
    // numbers is a single flag, while options lists every differing index.
    const PlanDifferences d = Compare(state, plan, false);
    EXPECT_TRUE(d.numbers);
    EXPECT_EQ(d.options, std::vector<int>{0});
    // One line for each difference, numbers first. Each number carries its memo in brackets. The
    // state's transType 2 and the plan's 1 are shown as their words.
    EXPECT_EQ(DifferenceWords(d, state, plan),
              Gbk("转接号码：现为 13800000001（甲）；方案为 13800000001（甲）、13800000002（乙）\n"
                  "转接类型：现为 同时振铃；方案为 顺序接听\n"));
}

// StateOf takes each option from the page words it understands and takes the rest from what was
// sent, where -1 means nothing was sent.
TEST(Planner, TheStateTakesTheAccountPagesWordsAndWhatWasSentForTheRest) {
    AccountOverview o;
    o.read = true;
    o.forwardingNumbers = {{A.number, A.memo, "7"}};
    o.transferType = Gbk("同时振铃");
    o.callerDisplay = Gbk("Zorvane号码");
    o.ringbackMode = Gbk("原号码彩铃");
    o.ringToneType = Gbk("失败"); // a marker the page lacks: what was sent stands
    o.answerMode = Gbk("免打扰状态");
    const ForwardingState nothingSent = StateOf(o, {-1, -1, -1, -1, -1, -1, -1});
    // The page fills the first, second, third and fifth options. The fourth has an unknown word,
    // and the last two are not on the page, so with nothing sent they stay -1.
    EXPECT_EQ(nothingSent.options, (ForwardingOptions{2, 0, 1, -1, 0, -1, -1}));
    // With values sent, the page still wins where it was read. The fourth, sixth and seventh
    // options come from what was sent: 0, 0 and 3.
    EXPECT_EQ(StateOf(o, {1, 1, 0, 0, 1, 0, 3}).options, (ForwardingOptions{2, 0, 1, 0, 0, 0, 3}));
    // A number's id comes from the third field of the page's entry.
    EXPECT_EQ(nothingSent.numbers[0].id, "7");
}

// From {A, B, C} to {C, E}: C is moved to the top, giving C, A, B. Then A is deleted, giving C, B.
// Then index 1 becomes E, shown as the 2nd. Last, the options are posted.
TEST(Planner, StepsAreToldInWordsWithTheNumbersTheyMeet) {
    ForwardingOptions dnd = kFirst;
    dnd.forbidFlag = 0;
    dnd.transType = 2;
    const ForwardingState state = StateWith({A, B, C});
    const ForwardPlan plan = PlanWith({C, E}, dnd);
    const auto steps = PlanSteps(state, plan);
    // The options line names only the two options that differ from the state: transType and
    // forbidFlag.
    EXPECT_EQ(StepsWords(steps, state, plan),
              Gbk("1. 置顶转接号码 13800000003（丙）\n"
                  "2. 删除转接号码 13800000001（甲）\n"
                  "3. 将第2个转接号码 13800000002（乙） 改为 13800000005（戊）\n"
                  "4. 提交呼转选项：转接类型 同时振铃，接听方式 免打扰状态\n"))
        << GbkToUtf8(StepsWords(steps, state, plan));
}

// Days are written as digits 1 to 7 and stored as bits from the lowest up. "135" sets bits 0, 2
// and 4, giving 0x15. The time is stored in minutes: 08:30 is 8*60+30 = 510.
TEST(PlanSchedule, ReadsAndTellsDaysAndTimes) {
    struct Row {
        const char* days;
        const char* time;
        Schedule schedule;
        const char* words;
    };
    const std::vector<Row> rows = {
        {"12345", "08:30", {kWorkdays, 510}, "工作日 08:30"},
        {"67", "10:00", {kWeekend, 600}, "周末 10:00"},
        {"1234567", "00:00", {kEveryDay, 0}, "每天 00:00"},
        {"135", "23:59", {0x15, 1439}, "周一、周三、周五 23:59"},
        {"", "08:30", {}, ""},
        {"8", "08:30", {}, ""},
        {"12345", "24:00", {}, ""},
        {"12345", "8:30", {}, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.days) + " " + r.time);
        const Schedule s = ParseSchedule(r.days, r.time);
        EXPECT_EQ(s, r.schedule);
        EXPECT_EQ(ScheduleWords(s), Gbk(r.words));
        // Every valid schedule must read back the same from its own DaysText and TimeText.
        if (s.set()) {
            EXPECT_EQ(ParseSchedule(DaysText(s.days), TimeText(s.minute)), s);
        }
    }
}

// A tm_isdst of -1 lets mktime settle daylight saving, so each result is a local wall-clock time.
std::time_t Local(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

TEST(PlanSchedule, FindsTheLatestDueTimeAndTheNextInLocalTime) {
    const Schedule workdays{kWorkdays, 8 * 60 + 30};
    // 2025-03-14 is a Friday.
    const std::time_t friday = Local(2025, 3, 14, 8, 30), monday = Local(2025, 3, 17, 8, 30);
    // LastDue looks after its first time and up to and including its second. A due time equal to
    // the start, as in the next check, is not found.
    EXPECT_EQ(LastDue(workdays, friday - 1, friday), friday);
    EXPECT_EQ(LastDue(workdays, friday, friday + 60), std::nullopt);
    // Over the weekend the latest is Friday's, even when the watch began weeks before.
    EXPECT_EQ(LastDue(workdays, friday - 30 * 86400, Local(2025, 3, 16, 20, 0)), friday);
    EXPECT_EQ(LastDue(workdays, Local(2025, 3, 15, 0, 0), Local(2025, 3, 16, 20, 0)), std::nullopt);
    // NextDue looks strictly after the time it is given, so from Friday 08:30 the next is
    // Monday's.
    EXPECT_EQ(NextDue(workdays, friday), monday);
    EXPECT_EQ(NextDue(workdays, friday - 1), friday);
    // An unset schedule is never due.
    EXPECT_EQ(LastDue(Schedule{}, 0, friday), std::nullopt);
    // DueWords shows only the time on the same day, adds a word for the day before, and gives
    // month and day further back.
    EXPECT_EQ(DueWords(friday, friday + 3600), Gbk("08:30"));
    EXPECT_EQ(DueWords(friday, Local(2025, 3, 15, 7, 0)), Gbk("昨天 08:30"));
    EXPECT_EQ(DueWords(friday, monday), Gbk("3月14日 08:30"));
}

class PlanFileTest : public ::testing::Test {
  protected:
    // Each test gets its own folder, which TearDown removes.
    void SetUp() override {
        char tmpl[] = "/tmp/zvplansXXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/forwardplans.dat";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir, path;
};

// Memos with quotes, ampersands and angle brackets must come back unchanged, and the empty second
// plan must survive as well.
TEST_F(PlanFileTest, PlansComeBackAsWrittenInTheirOrder) {
    const PlanNumber quoted{"13800000006", "\"a&b <c>\" 'e'"};
    PlanBook book;
    ForwardingOptions dnd = kFirst;
    dnd.forbidFlag = 0;
    dnd.ringId = 4;
    book.plans = {{Gbk("公司"), {A, quoted, {"13800000007", "'x'"}}, dnd, {kWorkdays, 510}},
                  {Gbk("家里 [旧]"), {}, kFirst, {}}};
    book.active = Gbk("公司");
    book.watched = 1741912200;
    ASSERT_TRUE(WritePlanBook(path, book));
    const PlanBook read = ReadPlanBook(path);
    ASSERT_EQ(read.plans.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read.plans[i].name, book.plans[i].name);
        EXPECT_EQ(read.plans[i].numbers, book.plans[i].numbers);
        EXPECT_EQ(read.plans[i].options, book.plans[i].options);
        EXPECT_EQ(read.plans[i].schedule, book.plans[i].schedule);
    }
    EXPECT_EQ(read.active, book.active);
    EXPECT_EQ(read.watched, book.watched);

    // Reordered and one gone, in one replacement: the file holds exactly the new order.
    book.plans = {book.plans[1]};
    book.active.clear();
    ASSERT_TRUE(WritePlanBook(path, book));
    // The state section comes first, and no section from the earlier write is left.
    EXPECT_EQ(ListProfileSections(path), (TextList{"state", "plan1"}));
    EXPECT_EQ(ReadPlanBook(path).plans[0].name, Gbk("家里 [旧]"));
}

TEST_F(PlanFileTest, WhatDoesNotReadIsLeftOutAndAFailedWriteKeepsTheFile) {
    // Only plan1 reads. plan2 repeats its name, plan3 has an empty name, plan4 has transType 3,
    // and active names a plan that is not there, so active is cleared.
    const Text bad = "[plan1]\r\nname=ok\r\ntransType=1\r\ntransCallerType=1\r\nringType=1\r\n"
                     "ringMode=1\r\nforbidFlag=1\r\nisMsg=1\r\nringId=1\r\n"
                     "[plan2]\r\nname=ok\r\n"                           // a second of the same name
                     "[plan3]\r\nname=\r\n"                             // no name
                     "[plan4]\r\nname=bad\r\ntransType=3\r\n"           // an option out of its list
                     "[other]\r\nkeep=1\r\n[state]\r\nactive=gone\r\n"; // a plan not there
    ASSERT_TRUE(ReplaceFile(path, bad));
    PlanBook book = ReadPlanBook(path);
    ASSERT_EQ(book.plans.size(), 1u);
    EXPECT_EQ(book.active, "");
    ASSERT_TRUE(WritePlanBook(path, book));
    // The unknown section "other" is kept, ahead of the rewritten state and plan sections.
    EXPECT_EQ(ListProfileSections(path), (TextList{"other", "state", "plan1"}));

    ::chmod(path.c_str(), 0444);
    const std::string before = zvtest::ReadFile(path);
    book.plans.clear();
    EXPECT_FALSE(WritePlanBook(path, book));
    EXPECT_EQ(zvtest::ReadFile(path), before);
}

// 25 plans are written but only kMaxPlans are read back.
TEST_F(PlanFileTest, AtMostTwentyPlansAreRead) {
    PlanBook book;
    for (int i = 0; i < 25; ++i)
        book.plans.push_back({"p" + FromNumber(i), {A}, kFirst, {}});
    std::vector<ProfileWrite> writes;
    ASSERT_TRUE(WritePlanBook(path, book));
    EXPECT_EQ(ReadPlanBook(path).plans.size(), kMaxPlans);
    // Names are refused when empty. 41 single-byte characters are refused, while twenty GBK
    // characters, 40 bytes, pass.
    EXPECT_EQ(PlanNameRefusal(""), Gbk("方案名称不能为空"));
    EXPECT_FALSE(PlanNameRefusal(Text(41, 'x')).empty());
    EXPECT_TRUE(PlanNameRefusal(Gbk("二十个汉字二十个汉字二十个汉字二十个汉字")).empty());
}

} // namespace
