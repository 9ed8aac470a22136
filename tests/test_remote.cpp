// What a verb prints of the running client's answers, and the outcome of a dial.
#include "portal/commandline.h"
#include "portal/remote.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace zv;

namespace {

// Pins TZ to UTC+8 so kReadAt prints as the local time in the expected strings.
class RemoteOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
    static constexpr std::time_t kReadAt = 1742259907; // 2025-03-18 09:05:07 in UTC+8
};

// In these rows, only an Accepted verdict on a completed request counts as placed. A refusal
// cancelled before it went out is declined, and an Unknown verdict stays unknown however the
// request ended. The other refusals and a signed-out answer are failed.
TEST(DialOutcome, EachResultOfTheCallRequestHasItsOutcome) {
    struct Row {
        PortalResult result;
        DialOutcome outcome;
        const char* name;
    };
    const Row rows[] = {
        {{Verdict::Accepted, RequestEnd::Completed}, DialOutcome::kPlaced, "placed"},
        {{Verdict::Refused, RequestEnd::Completed}, DialOutcome::kFailed, "failed"},
        {{Verdict::Refused, RequestEnd::Unreachable}, DialOutcome::kFailed, "failed"},
        // Cancelled before it went out: nothing was placed, the person took it back.
        {{Verdict::Refused, RequestEnd::Cancelled}, DialOutcome::kDeclined, "declined"},
        {{Verdict::Unknown, RequestEnd::Cut}, DialOutcome::kUnknown, "unknown"},
        {{Verdict::Unknown, RequestEnd::Cancelled}, DialOutcome::kUnknown, "unknown"},
        {{Verdict::SignedOut, RequestEnd::Completed}, DialOutcome::kFailed, "failed"},
    };
    // Each outcome's name must also map back to that outcome, which keeps the names and the
    // parsing in step.
    for (const Row& r : rows) {
        EXPECT_EQ(DialOutcomeOf(r.result), r.outcome) << r.name;
        EXPECT_STREQ(DialOutcomeName(r.outcome), r.name);
        EXPECT_EQ(DialOutcomeNamed(r.name), r.outcome);
    }
    // Names are matched exactly, so a capitalised form is rejected.
    EXPECT_FALSE(DialOutcomeNamed("Placed"));
    EXPECT_EQ(ExitStatusOf(DialOutcome::kPlaced), 0);
    for (DialOutcome o : {DialOutcome::kDeclined, DialOutcome::kFailed, DialOutcome::kUnknown})
        EXPECT_EQ(ExitStatusOf(o), 1);
}

// The text form prints each label with its raw text, including the unreadable one. The JSON form
// adds numeric counts (12850 fen from 128.50, and 60 minutes), with null where a text did not
// parse. It gives the read time in ISO form with a colon in the offset.
TEST_F(RemoteOutput, TheAccountAsTheLabelsShowItWithItsNumbersWhereTheyRead) {
    AccountOverview o;
    o.customerName = Gbk("张伟");
    o.balance = "128.50" + Gbk(" 元");
    o.freeMinutes = "60" + Gbk(" 分钟");
    o.usedMinutes = Gbk("失败 分钟"); // its marker was not found
    const AccountReport r = AccountReportOf(o, kReadAt);
    EXPECT_EQ(AccountOutput(r, false),
              "客户名称：张伟\n余额：128.50 元\n赠送通话时间：60 分钟\n"
              "已用赠送时间：失败 分钟\n读取时间：2025-03-18 09:05:07 +0800\n");
    EXPECT_EQ(AccountOutput(r, true),
              "{\"name\":\"张伟\",\"balance\":\"128.50 元\",\"balance_fen\":12850,"
              "\"free_minutes\":\"60 分钟\",\"free_minute_count\":60,"
              "\"used_minutes\":\"失败 分钟\",\"used_minute_count\":null,"
              "\"read_at\":\"2025-03-18T09:05:07+08:00\"}\n");
}

// Memo text is printed raw in the text form, while JSON escapes its quote and backslash. An empty
// memo ends the text line at the number and becomes an empty JSON string. The third field of each
// number appears in neither output.
TEST_F(RemoteOutput, TheForwardingWithItsMemosAndSettingsAndJsonThatQuotesWhatItMust) {
    AccountOverview o;
    o.forwardingNumbers = {{"13812345678", Gbk("我的\"手机\"\\"), "101"},
                           {"057187654321", "", "102"}};
    o.transferType = Gbk("顺序接听");
    o.answerMode = Gbk("正常接听状态");
    const ForwardingReport r = ForwardingReportOf(o, kReadAt);
    // Every key of ForwardingSettingKeys yields one setting, even where the overview left it
    // empty, as caller_display shows in the JSON.
    ASSERT_EQ(r.settings.size(), ForwardingSettingKeys().size());
    const Text text = ForwardingOutput(r, false);
    EXPECT_EQ(
        text.substr(0, text.find("呼转显示")),
        "转接号码：\n  1  13812345678  我的\"手机\"\\\n  2  057187654321\n转接类型：顺序接听\n");
    EXPECT_NE(text.find("接听方式：正常接听状态\n读取时间：2025-03-18 09:05:07 +0800\n"),
              Text::npos);
    const Text json = ForwardingOutput(r, true);
    EXPECT_EQ(json.substr(0, json.find(",\"settings\"")),
              "{\"numbers\":[{\"number\":\"13812345678\",\"memo\":\"我的\\\"手机\\\"\\\\\"},"
              "{\"number\":\"057187654321\",\"memo\":\"\"}]");
    EXPECT_NE(json.find("\"settings\":{\"transfer_type\":\"顺序接听\",\"caller_display\":\"\""),
              Text::npos);
    // rfind from position 0 checks a prefix: with no numbers, the list shows a single placeholder
    // line.
    EXPECT_EQ(
        ForwardingOutput(ForwardingReportOf({}, kReadAt), false).rfind("转接号码：（无）\n", 0),
        0u);
    EXPECT_EQ(JsonString("a\tb\nc\x01\x7f"), "\"a\\tb\\nc\\u0001\\u007f\"");
}

// Each output has a text form and a JSON form, chosen by the last flag; an empty findings list
// means everything was found.
TEST(VerbOutput, DialAndSelfTestOutputs) {
    EXPECT_EQ(DialOutput("13900000003", DialOutcome::kPlaced, false),
              "已拨打 13900000003，请等待接听电话。\n");
    EXPECT_EQ(DialOutput("139\"", DialOutcome::kDeclined, true),
              "{\"number\":\"139\\\"\",\"outcome\":\"declined\"}\n");
    EXPECT_EQ(SelfTestOutput({}, false), "门户页面中客户端所需的内容都能找到。\n");
    EXPECT_EQ(SelfTestOutput({"帐户页面中找不到“余额”"}, true),
              "{\"all_found\":false,\"findings\":[\"帐户页面中找不到“余额”\"]}\n");
    EXPECT_EQ(ErrorJson("no-client", "没有"), "{\"error\":\"no-client\",\"message\":\"没有\"}\n");
}

} // namespace

namespace {

// What a verb ends with, whatever the running client answered or failed to.
TEST(VerbExit, EachAnswerGivesItsStatusAndCode) {
    struct Row {
        Reached reached;
        const char* error;
        int status;
        const char* code;
        const char* says;
    };
    // Errors without a code of their own map to failed and keep the error name in the message.
    // bad-number quotes the number it was given, and the detail text follows each answered error
    // except not-signed-in.
    const Row rows[] = {
        {Reached::kNoClient, "", kExitNoClient, "no-client", "没有正在运行的客户端"},
        {Reached::kNoAnswer, "", kExitFailure, "no-answer", "没有应答"},
        {Reached::kAnswered, errors::kNotSignedIn, kExitNotSignedIn, "not-signed-in", "尚未登录"},
        {Reached::kAnswered, errors::kBadNumber, kExitFailure, "bad-number", "无法拨打“12a”：why"},
        {Reached::kAnswered, errors::kBusy, kExitFailure, "busy", "正忙：why"},
        {Reached::kAnswered, errors::kEnded, kExitFailure, "failed", "Error.Ended：why"},
        {Reached::kAnswered, errors::kInvalidArgs, kExitFailure, "failed", "InvalidArgs：why"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // The detail and the number stay fixed, so only the reached state and the error name vary
        // from row to row.
        const VerbFailure f = VerbFailureOf(r.reached, r.error, "why", "12a");
        EXPECT_EQ(f.status, r.status);
        EXPECT_EQ(f.code, r.code);
        EXPECT_NE(f.message.find(r.says), Text::npos) << f.message;
    }
    // A dial's answer: only a placed call is done.
    EXPECT_EQ(ExitStatusOf(DialOutcome::kPlaced), kExitOk);
    // Together with the plain 0 and 1 expected in the dial test, these checks tie kExitOk to 0 and
    // kExitFailure to 1.
    for (DialOutcome o : {DialOutcome::kDeclined, DialOutcome::kFailed, DialOutcome::kUnknown})
        EXPECT_EQ(ExitStatusOf(o), kExitFailure) << DialOutcomeName(o);
}

} // namespace
