/*
 * Turns portal readings and outcomes into the command-line replies, as text or as JSON, and maps
 * outcomes to exit statuses. Account and forwarding reports are built from an AccountOverview,
 * each shown text converted from GBK to UTF-8. The forwarding settings come from one table,
 * SettingFields, which also gives the keys and captions ForwardingOutput uses. JSON is built by
 * hand, with JsonString doing all string escaping. Dial outcomes have names that go both ways
 * through DialOutcomeName and DialOutcomeNamed.
 */
#include "portal/remote.h"

#include "net/charset.h"
#include "portal/balance.h"
#include "portal/commandline.h"
#include "portal/spending.h"
#include "store/readings.h"

#include <cstdio>

namespace zv {

namespace {

// Indexed by the value of DialOutcome, so this order must follow the enum: placed at 0 through
// unknown at 3.
const char* const kOutcomeNames[] = {"placed", "declined", "failed", "unknown"};

// The settings group of the account tab, in its order.
struct SettingField {
    // A pointer to a member of AccountOverview, so one loop reads every setting from the same
    // table.
    Text AccountOverview::*value;
    SettingKeyName name;
};
const std::vector<SettingField>& SettingFields() {
    using O = AccountOverview;
    // The order here is the order of the settings in a ForwardingReport and in both outputs; the
    // key is the stable name, the caption the text form's label.
    static const std::vector<SettingField> fields = {
        {&O::transferType, {"transfer-type", "转接类型"}},
        {&O::callerDisplay, {"caller-display", "呼转显示主叫方式"}},
        {&O::transferFlag, {"forwarding", "呼转标志"}},
        {&O::outboundFlag, {"outbound", "外呼标志"}},
        {&O::ringbackMode, {"ringback-mode", "来电回铃音模式"}},
        {&O::ringToneType, {"ring-tone-type", "Zorvane彩铃类型"}},
        {&O::answerMode, {"answer-mode", "接听方式"}},
    };
    return fields;
}

// Hyphens become underscores: "transfer-type" gives the JSON key "transfer_type".
Text JsonKey(const char* key) {
    Text k = key;
    for (char& c : k)
        if (c == '-') c = '_';
    return JsonString(k);
}

Text JsonNumber(const std::optional<long long>& n) {
    // A count that is missing is written as JSON null rather than as a number.
    return n ? FromNumber(*n) : Text("null");
}

// A shown text in UTF-8; a text that does not convert shows what it can.
Text Shown(const Text& gbk) {
    return GbkToUtf8Lossy(gbk);
}

} // namespace

const char* DialOutcomeName(DialOutcome outcome) {
    // There is no range check; the outcome must be one of the four in the table.
    return kOutcomeNames[static_cast<int>(outcome)];
}

std::optional<DialOutcome> DialOutcomeNamed(const Text& name) {
    // An exact, case-sensitive match; a name not in the table gives nullopt.
    for (int i = 0; i < 4; ++i)
        if (name == kOutcomeNames[i]) return static_cast<DialOutcome>(i);
    return std::nullopt;
}

DialOutcome DialOutcomeOf(const PortalResult& r) {
    switch (r.verdict) {
    case Verdict::Accepted:
        return DialOutcome::kPlaced;
    case Verdict::Unknown:
        return DialOutcome::kUnknown;
    case Verdict::Refused:
        // Cancelled before it went out: the person took it back.
        return r.end == RequestEnd::Cancelled ? DialOutcome::kDeclined : DialOutcome::kFailed;
    case Verdict::SignedOut:
        // SignedOut leaves the switch and ends as kFailed.
        break;
    }
    return DialOutcome::kFailed;
}

AccountReport AccountReportOf(const AccountOverview& o, std::time_t readAt) {
    AccountReport r;
    r.name = Shown(o.customerName);
    r.balance = Shown(o.balance);
    r.freeMinutes = Shown(o.freeMinutes);
    r.usedMinutes = Shown(o.usedMinutes);
    // The shown texts are kept beside the counts parsed from them; a count that does not parse is
    // written as null.
    r.balanceFen = BalanceFen(o.balance);
    r.freeMinuteCount = MinutesOf(o.freeMinutes);
    r.usedMinuteCount = MinutesOf(o.usedMinutes);
    r.readAt = readAt;
    return r;
}

const std::vector<SettingKeyName>& ForwardingSettingKeys() {
    // Built once, on the first call, from SettingFields, so the keys and captions always follow
    // the fields that are read.
    static const std::vector<SettingKeyName> keys = [] {
        std::vector<SettingKeyName> k;
        for (const SettingField& f : SettingFields())
            k.push_back(f.name);
        return k;
    }();
    return keys;
}

ForwardingReport ForwardingReportOf(const AccountOverview& o, std::time_t readAt) {
    ForwardingReport r;
    for (const ForwardingNumber& n : o.forwardingNumbers)
        r.numbers.push_back({Shown(n.number), Shown(n.memo)});
    for (const SettingField& f : SettingFields())
        r.settings.emplace_back(f.name.key, Shown(o.*f.value));
    r.readAt = readAt;
    return r;
}

Text AccountOutput(const AccountReport& r, bool json) {
    if (json)
        return "{\"name\":" + JsonString(r.name) + ",\"balance\":" + JsonString(r.balance) +
               ",\"balance_fen\":" + JsonNumber(r.balanceFen) +
               ",\"free_minutes\":" + JsonString(r.freeMinutes) +
               ",\"free_minute_count\":" + JsonNumber(r.freeMinuteCount) +
               ",\"used_minutes\":" + JsonString(r.usedMinutes) +
               ",\"used_minute_count\":" + JsonNumber(r.usedMinuteCount) +
               ",\"read_at\":" + JsonString(ReadTimeIso(r.readAt)) + "}\n";
    return "客户名称：" + r.name + "\n余额：" + r.balance + "\n赠送通话时间：" + r.freeMinutes +
           "\n已用赠送时间：" + r.usedMinutes + "\n读取时间：" + StampText(r.readAt) + "\n";
}

Text ForwardingOutput(const ForwardingReport& r, bool json) {
    // A key not found in the table is shown as the key itself.
    auto caption = [](const Text& key) {
        for (const SettingKeyName& k : ForwardingSettingKeys())
            if (key == k.key) return Text(k.caption);
        return key;
    };
    if (json) {
        Text out = "{\"numbers\":[";
        // A comma goes before every element but the first, here and for the settings.
        for (size_t i = 0; i < r.numbers.size(); ++i)
            out += Text(i ? "," : "") + "{\"number\":" + JsonString(r.numbers[i].number) +
                   ",\"memo\":" + JsonString(r.numbers[i].memo) + "}";
        out += "],\"settings\":{";
        for (size_t i = 0; i < r.settings.size(); ++i)
            out += Text(i ? "," : "") + JsonKey(r.settings[i].first.c_str()) + ":" +
                   JsonString(r.settings[i].second);
        return out + "},\"read_at\":" + JsonString(ReadTimeIso(r.readAt)) + "}\n";
    }
    // An empty list still prints the heading, with a mark that there are none.
    Text out = r.numbers.empty() ? "转接号码：（无）\n" : "转接号码：\n";
    for (size_t i = 0; i < r.numbers.size(); ++i) {
        out += "  " + FromNumber(static_cast<long long>(i + 1)) + "  " + r.numbers[i].number;
        if (!r.numbers[i].memo.empty()) out += "  " + r.numbers[i].memo;
        out += "\n";
    }
    for (const auto& [key, value] : r.settings)
        out += caption(key) + "：" + value + "\n";
    return out + "读取时间：" + StampText(r.readAt) + "\n";
}

Text DialOutput(const Text& number, DialOutcome outcome, bool json) {
    if (json)
        return "{\"number\":" + JsonString(number) + ",\"outcome\":\"" + DialOutcomeName(outcome) +
               "\"}\n";
    switch (outcome) {
    case DialOutcome::kPlaced:
        return "已拨打 " + number + "，请等待接听电话。\n";
    case DialOutcome::kDeclined:
        return "没有拨打 " + number + "：已取消。\n";
    case DialOutcome::kFailed:
        return "拨打 " + number + " 失败。\n";
    case DialOutcome::kUnknown:
        break;
    }
    // kUnknown leaves the switch and gets this reply.
    return "拨打 " + number + " 的结果未知，请勿重复拨打，请稍候留意来电。\n";
}

Text SelfTestOutput(const TextList& findings, bool json) {
    if (json) {
        // all_found is true exactly when there are no findings.
        Text out =
            Text("{\"all_found\":") + (findings.empty() ? "true" : "false") + ",\"findings\":[";
        for (size_t i = 0; i < findings.size(); ++i)
            out += Text(i ? "," : "") + JsonString(findings[i]);
        return out + "]}\n";
    }
    if (findings.empty()) return "门户页面中客户端所需的内容都能找到。\n";
    Text out;
    for (const Text& f : findings)
        out += f + "\n";
    return out;
}

Text ErrorJson(const Text& code, const Text& message) {
    return "{\"error\":" + JsonString(code) + ",\"message\":" + JsonString(message) + "}\n";
}

int ExitStatusOf(DialOutcome outcome) {
    // Only a placed call exits with kExitOk; declined, failed and unknown all exit with
    // kExitFailure.
    return outcome == DialOutcome::kPlaced ? kExitOk : kExitFailure;
}

VerbFailure VerbFailureOf(Reached reached, const Text& error, const Text& detail,
                          const Text& value) {
    // How the client was reached is checked before the error, so no client or no answer wins over
    // any error text; known error codes follow, and anything else becomes "failed" with the error
    // and detail.
    if (reached == Reached::kNoClient) return {kExitNoClient, "no-client", "没有正在运行的客户端"};
    if (reached == Reached::kNoAnswer)
        return {kExitFailure, "no-answer", "正在运行的客户端没有应答"};
    if (error == errors::kNotSignedIn) return {kExitNotSignedIn, "not-signed-in", "客户端尚未登录"};
    if (error == errors::kBadNumber)
        return {kExitFailure, "bad-number", "无法拨打“" + value + "”：" + detail};
    if (error == errors::kNoSuchPlan)
        return {kExitFailure, "no-such-plan", "没有名为“" + value + "”的呼转方案"};
    if (error == errors::kBusy) return {kExitFailure, "busy", "客户端正忙：" + detail};
    return {kExitFailure, "failed", error + "：" + detail};
}

Text PlanOutput(const Text& name, const Text& outcome, bool json) {
    if (json)
        return "{\"plan\":" + JsonString(name) + ",\"outcome\":" + JsonString(outcome) + "}\n";
    // The outcome is matched as text; any outcome not recognised here reads as failure.
    if (outcome == "switched") return "已切换到呼转方案“" + name + "”。\n";
    if (outcome == "declined" || outcome == "cancelled")
        return "没有切换到呼转方案“" + name + "”：已取消。\n";
    if (outcome == "unknown")
        return "切换到呼转方案“" + name + "”的结果未知，请在客户端中刷新后查看。\n";
    return "切换到呼转方案“" + name + "”失败。\n";
}

int PlanExitStatus(const Text& outcome) {
    return outcome == "switched" ? kExitOk : kExitFailure;
}

Text JsonString(const Text& s) {
    Text out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

Text ReadTimeIso(std::time_t t) {
    // "2025-03-18 09:05:07 +0800" as ISO 8601 writes it in a full time.
    Text iso = StampText(t);
    // A stamp shorter than the full form in the example is returned unchanged.
    if (iso.size() < 25) return iso;
    // The space at 10 becomes T, the space at 19 before the offset goes, and a colon goes before
    // the offset's last two digits, so an offset of +0800 ends as +08:00.
    iso[10] = 'T';
    iso.erase(19, 1);
    iso.insert(iso.size() - 2, ":");
    return iso;
}

} // namespace zv
