/*
 * Drives DevPortal, a web server playing the account portal inside the test, over HTTP through
 * zv::WebRequest, and checks its sign-in, sessions, form decoding, forwarding numbers, password
 * change and injected faults. Each test clears the client's cookies before starting the portal, so
 * every session begins signed out, and builds its addresses from host(). A sign-in must fetch the
 * captcha first because login accepts only the code last served to the session, which lastCaptcha
 * returns. Pages are checked by searching their HTML for fixed text, and the list of forwarding
 * numbers is also read straight from account().
 */
#include "devportal/devportal.h"
#include "net/webrequest.h"

#include <gtest/gtest.h>

using namespace zvdev;

namespace {

class DevPortalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zv::ClearCookies();
        ASSERT_TRUE(portal.Start(0));
        base = "http://" + portal.host();
    }
    // Only the body is kept; while the portal refuses connections the body is empty, which the
    // last test relies on.
    std::string Get(const std::string& path) { return zv::WebRequest(base + path).body; }
    std::string Post(const std::string& path, const std::string& body) {
        return zv::WebRequest(base + path, "POST", body).body;
    }
    // The sign-in succeeded when the answer contains the account page's heading; with a wrong
    // password it must not, even with the right captcha.
    bool SignIn(const std::string& password = "zorvane8") {
        Get("/captcha.jpg");
        return Post("/views/customer.mvc?method=login",
                    "j_username=95013825&j_password=" + password +
                        "&j_captcha_response=" + portal.lastCaptcha())
                   .find("帐户资料管理") != std::string::npos;
    }
    std::vector<std::string> Numbers() {
        std::vector<std::string> out;
        for (const auto& f : portal.account().forwards)
            out.push_back(f.number);
        return out;
    }
    DevPortal portal;
    std::string base;
};

// Before any sign-in the main page must not show the account's heading text.
TEST_F(DevPortalTest, SignInNeedsTheCaptchaLastServedToThisSession) {
    EXPECT_EQ(Get("/views/myzorvane/main.jsp").find("Zorvane号码"), std::string::npos);
    // No captcha fetched yet: even the right digits of nothing fail.
    EXPECT_EQ(Post("/views/customer.mvc?method=login",
                   "j_username=95013825&j_password=zorvane8&j_captcha_response=")
                  .find("帐户资料管理"),
              std::string::npos);
    Get("/captcha.jpg");
    const std::string first = portal.lastCaptcha();
    Get("/captcha.jpg");
    const std::string second = portal.lastCaptcha();
    // Two fetches can give the same code, and only two different codes can show that the older one
    // is refused.
    if (first != second) {
        EXPECT_EQ(Post("/views/customer.mvc?method=login",
                       "j_username=95013825&j_password=zorvane8&j_captcha_response=" + first)
                      .find("帐户资料管理"),
                  std::string::npos)
            << "an older captcha was accepted";
        Get("/captcha.jpg");
    }
    EXPECT_FALSE(SignIn("wrong"));
    EXPECT_TRUE(SignIn());
    const std::string page = Get("/views/myzorvane/main.jsp");
    // The signed-in page links to the account by its id and shows the first forwarding number in
    // the first row of its table.
    EXPECT_NE(page.find("method=show&id=20460\">"), std::string::npos);
    EXPECT_NE(page.find("<td>1</td>\r\n\t\t\t<td>13812345678</td>"), std::string::npos);
    // Another client (no cookies) is not signed in.
    zv::ClearCookies();
    EXPECT_EQ(Get("/views/myzorvane/main.jsp").find("Zorvane号码"), std::string::npos);
}

TEST_F(DevPortalTest, SessionsLapseWhenIdleAndOnRequest) {
    ASSERT_TRUE(SignIn());
    // ExpireSessions ends the session at once; after a fresh sign-in, an idle limit of 0 seconds
    // makes the very next request find it lapsed.
    portal.ExpireSessions();
    EXPECT_EQ(Get("/views/myzorvane/main.jsp").find("Zorvane号码"), std::string::npos);
    ASSERT_TRUE(SignIn());
    portal.SetIdleSeconds(0);
    EXPECT_EQ(Get("/views/myzorvane/main.jsp").find("Zorvane号码"), std::string::npos);
}

TEST_F(DevPortalTest, FormsAreDecodedByTheUsualRules) {
    // '+' becomes a space and each valid %XX its byte, while "%zz" and a "%4" cut short by the end
    // are kept as written: "%25%zz%4" gives "%%zz%4".
    EXPECT_EQ(FormDecode("a+b%26c%3d%25%zz%4"), "a b&c=%%zz%4");
    // Five pairs in order: an empty value, %2B as '+', UTF-8 bytes decoded, "flag" with no '='
    // kept as a key, and an empty key.
    const auto form = ParseForm("id=&phoneno=1%2B2&memo=%E4%B8%AD&flag&=x");
    ASSERT_EQ(form.size(), 5u);
    EXPECT_EQ(form[1].second, "1+2");
    EXPECT_EQ(form[2].second, "中");
    EXPECT_EQ(form[3].first, "flag");
    // Quotes become numeric entities, as a JSP escapes them.
    EXPECT_EQ(HtmlEscape("<td>&\"'"), "&lt;td&gt;&amp;&#034;&#039;"); // as a JSP escapes
}

// The account starts with two numbers; of the three saves only two fit before the limit of four,
// and the third save is dropped.
TEST_F(DevPortalTest, AtMostFourForwardingNumbersInTheirOrder) {
    ASSERT_TRUE(SignIn());
    Post("/views/phoneno.mvc?method=save", "id=&phoneno=13900000003&memo=%E4%B8%89");
    Post("/views/phoneno.mvc?method=save", "id=&phoneno=13900000004&memo=");
    Post("/views/phoneno.mvc?method=save", "id=&phoneno=13900000005&memo=");
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"13812345678", "057187654321", "13900000003",
                                                   "13900000004"}));
    EXPECT_EQ(portal.account().forwards[2].memo, "三");
    const int third = portal.account().forwards[2].id;
    const int fourth = portal.account().forwards[3].id;
    // Trace: top moves 13900000004 to the front, giving 13900000004, 13812345678, 057187654321,
    // 13900000003; up then moves 13900000003 one place, before 057187654321.
    Post("/views/phoneno.mvc?method=order", "id=" + std::to_string(fourth) + "&action=top");
    Post("/views/phoneno.mvc?method=order", "id=" + std::to_string(third) + "&action=up");
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"13900000004", "13812345678", "13900000003",
                                                   "057187654321"}));
    // This double-slash path removes the number with the given id, leaving the other three in
    // their order.
    Post("//views/phoneno.mvc?method=removeAll", "id=" + std::to_string(third));
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"13900000004", "13812345678", "057187654321"}));
    // The single-slash path is not the removal endpoint.
    Post("/views/phoneno.mvc?method=removeAll", "id=" + std::to_string(fourth));
    EXPECT_EQ(Numbers().size(), 3u);
    const std::string page = Get("/views/phoneno.mvc?method=index");
    // The index page must still offer the removal link of the fourth number, with a single-slash
    // address.
    EXPECT_NE(page.find("<a href=\"/views/phoneno.mvc?method=removeAll&id=" +
                        std::to_string(fourth) + "\""),
              std::string::npos);
}

TEST_F(DevPortalTest, PasswordChangeNeedsTheOldPasswordAndTwoEqualNewOnes) {
    ASSERT_TRUE(SignIn());
    const std::string op = "/views/customer.mvc?method=changePassword";
    // A wrong old password fails, and so do two different new ones; only a matching old password
    // with two equal new ones shows the success text.
    EXPECT_EQ(
        Post(op, "id=20460&oldPassword=bad&newPassword=n1&renewPassword=n1").find("修改密码成功"),
        std::string::npos);
    EXPECT_EQ(Post(op, "id=20460&oldPassword=zorvane8&newPassword=n1&renewPassword=n2")
                  .find("修改密码成功"),
              std::string::npos);
    EXPECT_NE(Post(op, "id=20460&oldPassword=zorvane8&newPassword=a%26b&renewPassword=a%26b")
                  .find("修改密码成功"),
              std::string::npos);
    // The new password was sent as "a%26b", so the stored one being "a&b" shows the form was
    // decoded before it was kept.
    EXPECT_EQ(portal.account().password, "a&b");
}

TEST_F(DevPortalTest, RefusingClosesThePortUntilTheFaultClears) {
    EXPECT_FALSE(Get("/").empty());
    // While the Refuse fault is set no answer arrives and Get returns an empty body; ClearFaults
    // brings the portal back on the same address.
    portal.SetFault("", Fault::Refuse);
    EXPECT_TRUE(Get("/").empty());
    portal.ClearFaults();
    EXPECT_FALSE(Get("/").empty());
}

} // namespace
