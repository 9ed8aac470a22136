/*
 * Builds the HTML the loopback portal serves: a common UTF-8 document shell, the sign-in form, the
 * main account page, the forwarding list and a one-sentence result page, together with form
 * decoding and HTML escaping. Everything is plain string concatenation with CRLF line ends and
 * fixed tab runs, because the client finds values by their exact surrounding markup. Only the
 * name, user type, company and forward memos go through HtmlEscape; other account fields are
 * inserted as stored. FaultName-driven rewrites elsewhere target this exact markup, so changing a
 * class name or link here changes what those faults match.
 */
#include "devportal/pages.h"

namespace zvdev {

namespace {

std::string Tabs(int n) {
    return std::string(static_cast<size_t>(n), '\t');
}

// One row of the account tables, in the exact shape the client's markers expect.
std::string InfoRow(const std::string& label, int tabs, const std::string& value) {
    // InfoRow("客户电话", 8, "123") gives the label cell, CRLF, eight tabs, then the value cell
    // holding 123 and a closing CRLF.
    return "<tr><td class=\"reg_info_name\" valign=\"top\">" + label + ":</td>\r\n" + Tabs(tabs) +
           "<td class=\"reg_info_input\" valign=\"top\">" + value + "</td></tr>\r\n";
}

std::string Choice(int v, const char* one, const char* other) {
    // Only exactly 1 selects the first word; 0, 2 or any other value gives the second.
    return v == 1 ? one : other;
}

} // namespace

std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" "
           "content=\"text/html; charset=UTF-8\">\r\n<title>" +
           title + "</title>\r\n</head>\r\n<body>\r\n" + body + "\r\n</body>\r\n</html>\r\n";
}

std::string LoginPage(const std::string& note) {
    // An empty note leaves out the error paragraph entirely.
    const std::string error = note.empty() ? "" : "<p class=\"error\">" + note + "</p>\r\n";
    return Page("Zorvane 用户登录",
                "<h2>用户登录</h2>\r\n" + error +
                    "<form method=\"post\" action=\"/views/customer.mvc?method=login\">\r\n"
                    "帐号:<input name=\"j_username\"> "
                    "密码:<input type=\"password\" name=\"j_password\">\r\n"
                    "验证码:<input name=\"j_captcha_response\"><img src=\"/captcha.jpg\">\r\n"
                    "<input type=\"submit\" value=\"登录\">\r\n</form>");
}

std::string FormDecode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    auto hexval = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexval(s[i + 1]) >= 0 &&
                   hexval(s[i + 2]) >= 0) {
            // The decoded byte may be any value, so multi-byte UTF-8 arrives one escaped byte at a
            // time.
            out += static_cast<char>(hexval(s[i + 1]) * 16 + hexval(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    // The "<=" visits the segment after a final '&'; empty segments are skipped, so "a=1&&b&"
    // yields (a,1) and (b,"") and an empty body yields nothing.
    while (pos <= body.size()) {
        size_t end = body.find('&', pos);
        if (end == std::string::npos) end = body.size();
        const std::string part = body.substr(pos, end - pos);
        if (!part.empty()) {
            // The split happens before decoding, on the first '=', so a value may contain '=' and
            // an encoded %3D in a name never splits it.
            const size_t eq = part.find('=');
            if (eq == std::string::npos)
                out.emplace_back(FormDecode(part), "");
            else
                out.emplace_back(FormDecode(part.substr(0, eq)), FormDecode(part.substr(eq + 1)));
        }
        pos = end + 1;
    }
    return out;
}

// As a JSP's <c:out> escapes.
std::string HtmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            // Numeric references rather than named ones for the two quote characters.
            out += "&#034;";
            break;
        case '\'':
            out += "&#039;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string MainPage(const Account& a) {
    std::string b;
    b += "<div class=\"top\">欢迎访问:<span>" + HtmlEscape(a.name) + "</span>\r\n";
    b += "<a href=\"/views/customer.mvc?method=show&id=" + a.customerId +
         "\">帐户资料管理</a></div>\r\n";
    b += "<div class=\"info\">Zorvane号码:<span>" + a.serviceNumber + "</span>\r\n";
    // Value cells from InfoRow are td elements, so the balance span is the only text
    // AlterBalance's replacement matches.
    b += "余额:<span class=\"reg_info_input\">" + a.balance + "元</span></div>\r\n";
    b += "<table class=\"reg_info\">\r\n";
    b += InfoRow("用户类型", 8, HtmlEscape(a.userType));
    b += InfoRow("赠送通话时间", 9, std::to_string(a.freeMinutes) + "&nbsp;分钟");
    b += InfoRow("身份证", 8, a.idCard);
    b += InfoRow("客户电话", 8, a.phone);
    b += InfoRow("已用赠送时间", 9, std::to_string(a.usedMinutes) + "&nbsp;分钟");
    b += InfoRow("客户单位", 8, HtmlEscape(a.company));
    b += InfoRow("注册时间", 8, a.registered);
    b += "</table>\r\n<table class=\"reg_info\">\r\n";
    b += InfoRow("转接类型", 9, Choice(a.transType, "顺序接听", "同时振铃"));
    b += InfoRow("呼转显示主叫方式", 9, Choice(a.transCallerType, "真实主叫", "Zorvane号码"));
    // The on/off flag is derived from whether any forwards exist, not from a stored setting.
    b += InfoRow("呼转标志", 9, a.forwards.empty() ? "关闭" : "开启");
    b += InfoRow("外呼标志", 9, "开启");
    b += InfoRow("来电回铃音模式", 9, Choice(a.ringType, "原号码彩铃", "Zorvane号码彩铃"));
    b += InfoRow("Zorvane彩铃类型", 9, Choice(a.ringMode, "默认彩铃", "Zorvane彩铃类型"));
    b += InfoRow("接听方式", 9, Choice(a.forbidFlag, "正常接听状态", "免打扰状态"));
    b += InfoRow("是否允许留言", 9, Choice(a.isMsg, "是", "否"));
    b += InfoRow("免打扰提示", 9, "zrv_SetBotherVox" + std::to_string(a.ringId) + ".pcm");
    b += "</table>\r\n<table class=\"forward\">\r\n";
    // Positions are numbered from 1 in list order; these are the cells AlterRows rewrites.
    for (size_t i = 0; i < a.forwards.size(); ++i)
        b += "<tr>\r\n\t\t\t<td>" + std::to_string(i + 1) + "</td>\r\n\t\t\t<td>" +
             a.forwards[i].number + "</td>\r\n\t\t</tr>\r\n";
    b += "</table>";
    return Page("我的Zorvane", b);
}

std::string ForwardingPage(const Account& a) {
    std::string b = "<h3>转接号码</h3>\r\n<table>\r\n";
    for (const Forward& f : a.forwards)
        b += "<tr><td>" + f.number + "</td><td>" + HtmlEscape(f.memo) +
             "&nbsp;</td><td><a href=\"/views/phoneno.mvc?method=removeAll&id=" +
             std::to_string(f.id) + "\">删除</a></td></tr>\r\n";
    b += "</table>";
    return Page("转接号码", b);
}

std::string ResultPage(const std::string& sentence) {
    return Page("Zorvane", "<p>" + sentence + "</p>");
}

} // namespace zvdev
