#include "portal/commandline.h"

#include <string_view>

namespace zv {

namespace {

// Qt's own options, which QApplication takes out of the arguments later; each may be written
// with one dash or two, and one that takes a value as "-name value" or "-name=value".
// clang-format off
constexpr std::string_view kQtWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "title", "icon", "name", "style",
    "stylesheet", "qmljsdebugger", "dialogs", "fontengine"};
constexpr std::string_view kQtAlone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                         "testability"};
// clang-format on

// The program's own options. A verb that asks the running client is one more row, with its
// Command (and its method in VerbMethod).
struct Option {
    std::string_view shortName, longName;
    Command command;
    bool takesValue = false;
};
constexpr Option kOptions[] = {
    {"-h", "--help", Command::kHelp},     {"-v", "--version", Command::kVersion},
    {"", "--balance", Command::kBalance}, {"", "--forwarding", Command::kForwarding},
    {"", "--dial", Command::kDial, true}, {"", "--self-test", Command::kSelfTest},
    {"", "--plan", Command::kPlan, true},
};

enum class QtOption { kNone, kAlone, kWithValue };

QtOption QtOptionOf(std::string_view a) {
    if (a.size() < 2 || a[0] != '-') return QtOption::kNone;
    a.remove_prefix(a[1] == '-' ? 2 : 1);
    const auto eq = a.find('=');
    const bool valueGiven = eq != std::string_view::npos;
    const std::string_view name = a.substr(0, eq);
    for (std::string_view q : kQtWithValue)
        if (name == q) return valueGiven ? QtOption::kAlone : QtOption::kWithValue;
    if (!valueGiven)
        for (std::string_view q : kQtAlone)
            if (name == q) return QtOption::kAlone;
    return QtOption::kNone;
}

CommandLine Refused(const Text& argument) {
    CommandLine line;
    line.command = Command::kBadUsage;
    line.problem = argument;
    return line;
}

} // namespace

bool IsVerb(Command command) {
    return VerbMethod(command) != nullptr;
}

const char* VerbMethod(Command command) {
    switch (command) {
    case Command::kBalance:
        return "GetAccount";
    case Command::kForwarding:
        return "GetForwarding";
    case Command::kDial:
        return "Dial";
    case Command::kSelfTest:
        return "SelfTest";
    case Command::kPlan:
        return "SwitchPlan";
    default:
        return nullptr;
    }
}

CommandLine ParseCommandLine(const TextList& arguments) {
    CommandLine line;
    Command asked = Command::kRun; // the help or the version, the first that was asked
    Text stray;                    // a link or word, which only a start of the client takes
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Text& a = arguments[i];
        if (a.empty() || a[0] != '-') { // "/free", a link, a number
            if (stray.empty()) stray = a.empty() ? Text("\"\"") : a;
            continue;
        }
        if (a == "--json" || a == "--gapplication-service") {
            (a == "--json" ? line.json : line.service) = true;
            continue;
        }
        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (a == o.shortName || a == o.longName) option = &o;
        if (option) {
            if (option->takesValue) {
                if (i + 1 >= arguments.size()) return Refused(a);
                line.value = arguments[++i]; // it may start with "-" too
            }
            if (!IsVerb(option->command)) {
                if (asked == Command::kRun) asked = option->command;
            } else if (line.command != Command::kRun) {
                return Refused(a); // one verb at a time
            } else {
                line.command = option->command;
            }
            continue;
        }
        switch (QtOptionOf(a)) {
        case QtOption::kWithValue:
            ++i;
            continue;
        case QtOption::kAlone:
            continue;
        case QtOption::kNone:
            break;
        }
        return Refused(a);
    }
    if (asked != Command::kRun) {
        line.command = asked;
    } else if (IsVerb(line.command)) {
        // A verb asks the running client; it starts nothing and takes no link.
        if (!stray.empty()) return Refused(stray);
        if (line.service) return Refused("--gapplication-service");
    } else if (line.json) {
        return Refused("--json");
    }
    return line;
}

Text HelpText(const Text& program) {
    const Text indent = "      " + program;
    return "用法：" + program + " [/free] [tel:号码 | callto:号码]\n" + indent +
           " --balance | --forwarding | --dial 号码 | --self-test | --plan 方案名 [--json]\n" +
           indent + " -h | --help\n" + indent +
           " -v | --version\n"
           "\n"
           "Zorvane 一号通客户端：在线拨打回拨电话，查看余额与赠送通话时间，管理转接号码与\n"
           "呼转设置，修改门户密码，保存本地电话簿。客户端已在运行时，链接中的号码交给它并在\n"
           "确认后拨打。\n"
           "\n"
           "  /free                  主叫号码可以手工输入，窗口可以改变大小（只作第一个参数）\n"
           "  tel:号码, callto:号码  把链接中的号码填入拨号页，确认后拨打\n"
           "\n"
           "以下命令询问正在运行的客户端，把回答显示在标准输出上：\n"
           "  --balance              最近一次刷新读到的余额、赠送通话时间和已用赠送时间\n"
           "  --forwarding           最近一次刷新读到的转接号码和呼转设置\n"
           "  --dial 号码            请客户端拨打该号码（客户端先询问），显示拨打结果\n"
           "  --self-test            检查门户页面中客户端所需的内容是否都还找得到\n"
           "  --plan 方案名          切换到该呼转方案：客户端先列出要做的更改，确认后切换\n"
           "  --json                 以 JSON 显示回答\n"
           "\n"
           "  -h, --help             显示本帮助并退出\n"
           "  -v, --version          显示版本并退出\n"
           "\n"
           "也接受 Qt 的通用选项，如 -platform、-display。\n"
           "退出状态：0 成功；1 被拒绝、失败或客户端没有应答；2 命令行有误；\n"
           "3 没有正在运行的客户端；4 客户端尚未登录。\n"
           "详见 man zorvane。\n";
}

Text ShortUsage(const Text& program, const Text& problem) {
    return program + "：无法识别的参数“" + problem + "”\n" + "用法：" + program +
           " [/free] [tel:号码 | callto:号码] 或 " + program +
           " --balance | --forwarding | --dial 号码 | --self-test | --plan 方案名 [--json]；详见 " +
           program + " --help\n";
}

} // namespace zv
