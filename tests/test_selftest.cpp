// The check of the portal's pages against the stand-in, each page changed as a new portal might
// change it, and the diagnostic report, which must keep nothing of the account.
#include "devportal/devportal.h"
#include "net/charset.h"
#include "net/webrequest.h"
#include "portal/account.h"
#include "portal/diagnosis.h"
#include "portal/selftest.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

class SelfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearCookies();
        ASSERT_TRUE(portal.Start(0));
        // The captcha is fetched first because the login below posts portal.lastCaptcha().
        FetchCaptcha(portal.host());
        ASSERT_TRUE(
            PostLogin(portal.host(), "95013825", "zorvane8", portal.lastCaptcha()).accepted());
        // Cleared after signing in, so the GET-only and count checks below see none of the
        // sign-in's requests.
        portal.ClearLog();
    }
    // The findings in UTF-8.
    std::vector<std::string> Findings(const PortalCheck& check) {
        // The findings come back as GB text; converting them lets the tables hold plain UTF-8
        // literals and lets a failure print readably.
        std::vector<std::string> out;
        for (const Text& f : check.findings)
            out.push_back(GbkToUtf8(f));
        return out;
    }
    zvdev::DevPortal portal;
};

TEST_F(SelfTest, EachChangedPageGivesItsNamedFindingAndNothingIsPosted) {
    struct Row {
        const char* prefix;
        zvdev::Fault fault;
        std::vector<std::string> findings;
    };
    // The first row has no fault and expects no finding. Every other row breaks one page, chosen
    // by its path prefix, in one way, and expects exactly one finding that names that page.
    const Row rows[] = {
        {"", zvdev::Fault::None, {}},
        {"/views/myzorvane", zvdev::Fault::AlterBalance, {"帐户页面中找不到“余额”"}},
        {"/views/myzorvane",
         zvdev::Fault::AlterRows,
         {"帐户页面中找不到转接号码（转接号码页面列出 2 个）"}},
        {"/views/phoneno",
         zvdev::Fault::AlterRows,
         {"转接号码页面中找不到转接号码的删除链接（帐户页面有 2 个转接号码）"}},
        {"/views/myzorvane",
         zvdev::Fault::AlterOptions,
         {"帐户页面中“转接类型”是“循环振铃”，设置中没有这一项"}},
        {"/views/myzorvane",
         zvdev::Fault::Cut,
         {"无法读取帐户页面。原因：服务器返回的页面不完整或已损坏"}},
        {"/views/phoneno",
         zvdev::Fault::NotUtf8,
         {"转接号码页面不是可以转换为 GB2312 的 UTF-8 文字"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(zvdev::FaultName(r.fault) + std::string(" ") + r.prefix);
        // Faults are cleared each round, so a row sees only its own fault.
        portal.ClearFaults();
        if (r.fault != zvdev::Fault::None) portal.SetFault(r.prefix, r.fault);
        const PortalCheck check = CheckPortal(portal.host());
        EXPECT_EQ(Findings(check), r.findings);
    }
    // However a page was broken, the check only reads: no request it sends is a POST.
    for (const auto& request : portal.log())
        EXPECT_EQ(request.method, "GET") << request.target;
    // Each check costs two requests, here 7 rows × 2 = 14, the same whether a page was changed,
    // cut or unconvertible. So a broken page neither stops the check early nor adds requests.
    EXPECT_EQ(portal.log().size(), 2 * std::size(rows));

    portal.ClearFaults();
    // With the session gone, the check gives a single finding asking for a new sign-in.
    portal.ExpireSessions();
    EXPECT_EQ(Findings(CheckPortal(portal.host())),
              std::vector<std::string>{"门户要求重新登录，无法检查页面"});
}

TEST_F(SelfTest, AMemoCellOrANumberCellThatCannotBeIsolatedIsNamedByItsPlace) {
    // An empty memo is a memo found.
    portal.EditAccount([](zvdev::Account& a) { a.forwards[1].memo = ""; });
    // The second number's memo was emptied: an empty memo cell still counts as found, since the
    // unedited pages give no findings.
    const PortalCheck check = CheckPortal(portal.host());
    ASSERT_TRUE(check.read);
    ASSERT_TRUE(check.findings.empty()) << GbkToUtf8(check.findings.front());
    Text forwarding = check.forwardingPage, main = check.mainBody;
    // 11 is the length of "&nbsp;</td>" (6 + 5), so the first cell ending in a non-breaking space
    // loses it and is left empty.
    forwarding.replace(forwarding.find("&nbsp;</td>"), 11, "</td>");
    // 5 is the length of "</td>", so the last cell before a row end loses its closing tag.
    main.replace(main.rfind("</td>\r\n\t\t</tr>"), 5, "");
    std::vector<std::string> found;
    // CheckPages works on the two texts alone, with no request, so the findings come from these
    // two edits only.
    for (const Text& f : CheckPages(main, forwarding))
        found.push_back(GbkToUtf8(f));
    EXPECT_EQ(found, (std::vector<std::string>{"转接号码页面中找不到第 1 个转接号码的备注",
                                               "帐户页面中找不到第 2 个转接号码"}));
}

// Each row pairs a piece of a page with its skeleton. Digits become #, so "128.50" gives "###.##"
// and the id 101 gives "###". Other words of the account become "…", while tags, attribute names
// and label words such as "余额" stay. A script or comment body shrinks to one "…". CR, LF and tab
// are written out as \r, \n and \t, with a real line break kept after the \n.
TEST(PageSkeleton, KeepsTheMarkupAndTheClientsWordsAndHidesEverythingElse) {
    struct Row {
        const char* page;
        const char* skeleton;
    };
    const Row rows[] = {
        {"<td class=\"reg_info_input\" valign=\"top\">张伟</td>",
         "<td class=\"reg_info_input\" valign=\"top\">…</td>"},
        {"余额:<span class=\"reg_info_input\">128.50元</span>",
         "余额:<span class=\"reg_info_input\">###.##元</span>"},
        {"<a href=\"/views/phoneno.mvc?method=removeAll&id=101&who=Li\">删除</a>",
         "<a href=\"/views/phoneno.mvc?method=removeAll&id=###&who=…\">…</a>"},
        {"<input name=\"memo\" value=\"Li Lei 139\" title=\"余额\">",
         "<input name=\"memo\" value=\"… … ###\" title=\"余额\">"},
        {"<script>var who = \"张伟\";</script><!-- 95013825 -->", "<script>…</script><!--…-->"},
        {"60&nbsp;分钟 &#034;x&#034;", "##&nbsp;分钟 &####;…&####;"},
        {"用户类型:</td>\r\n\t\t<td>Zorvane号码:</td>",
         "用户类型:</td>\\r\\n\n\\t\\t<td>Zorvane号码:</td>"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GbkToUtf8(PageSkeleton(Gbk(r.page))), r.skeleton) << r.page;
}

TEST_F(SelfTest, TheDiagnosticReportKeepsNoneOfTheAccount) {
    // A name and a memo with distinctive parts are planted, so the report can be searched for them
    // below.
    portal.EditAccount([](zvdev::Account& a) {
        a.name = "Wang Fang 王芳";
        a.forwards[0].memo = "Li Lei";
    });
    // The operation list is emptied and one overview read is made, so the report's recent
    // operations hold that read as "overview  completed  accepted".
    ForgetOperations();
    ReadAccountOverview(portal.host());
    const PortalCheck check = CheckPortal(portal.host());
    ASSERT_TRUE(check.findings.empty());
    // The version passed here must reappear in the report as "版本：1.4.0".
    const std::string report = GbkToUtf8(DiagnosticReport("1.4.0", check, RecentOperations()));
    ASSERT_FALSE(report.empty());
    // The secrets are read from the portal's account after the edits, so each searched string is
    // the value it really holds. The name is also searched for by its parts.
    const zvdev::Account a = portal.account();
    for (const std::string& secret :
         {a.number, a.password, a.customerId, a.serviceNumber, a.idCard, a.phone, a.balance,
          a.forwards[0].number, a.forwards[1].number, std::string("Wang"), std::string("Fang"),
          std::string("王芳"), a.company, a.userType, a.registered, std::string("Li Lei"),
          a.forwards[1].memo})
        EXPECT_EQ(report.find(secret), std::string::npos) << secret;
    // What a developer reads it for is there.
    for (const char* kept : {"版本：1.4.0", "overview  completed  accepted", "self-test",
                             "<span class=\"reg_info_input\">", "用户类型:</td>\\r\\n",
                             "method=removeAll&id=###", "客户端所需的内容都能找到"})
        EXPECT_NE(report.find(kept), std::string::npos) << kept;
}

} // namespace
