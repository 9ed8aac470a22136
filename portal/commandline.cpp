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

// The program's own options. Verbs that act and end go here too, each with its Command.
struct Option {
    std::string_view shortName, longName;
    Command command;
};
constexpr Option kOptions[] = {
    {"-h", "--help", Command::kHelp},
    {"-v", "--version", Command::kVersion},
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

} // namespace

CommandLine ParseCommandLine(const TextList& arguments) {
    CommandLine line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Text& a = arguments[i];
        if (a.empty() || a[0] != '-') continue; // "/free", a link, a number
        if (a == "--dial" || a == "--plan") {
            ++i; // its number or name may start with "-" too
            continue;
        }
        bool known = false;
        for (const Option& o : kOptions) {
            if (a != o.shortName && a != o.longName) continue;
            known = true;
            if (line.command == Command::kRun) line.command = o.command;
        }
        if (known) continue;
        switch (QtOptionOf(a)) {
        case QtOption::kWithValue:
            ++i;
            continue;
        case QtOption::kAlone:
            continue;
        case QtOption::kNone:
            break;
        }
        return {Command::kBadUsage, a};
    }
    return line;
}

PlanRequest PlanRequestOf(const TextList& arguments) {
    PlanRequest r;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--dial") {
            ++i; // a number, whatever it looks like
        } else if (arguments[i] == "--plan") {
            r.present = true;
            r.name = i + 1 < arguments.size() ? arguments[++i] : Text();
        }
    }
    return r;
}

Text HelpText(const Text& program) {
    const Text indent = "      " + program;
    return "用法：" + program + " [/free] [tel:号码 | callto:号码 | --dial 号码]\n" + indent +
           " --plan 方案名\n" + indent + " -h | --help\n" + indent +
           " -v | --version\n"
           "\n"
           "Zorvane 一号通客户端：在线拨打回拨电话，查看余额与赠送通话时间，管理转接号码与\n"
           "呼转设置，修改门户密码，保存本地电话簿。客户端已在运行时，号码交给它并在确认后拨打。\n"
           "\n"
           "  /free                  主叫号码可以手工输入，窗口可以改变大小（只作第一个参数）\n"
           "  tel:号码, callto:号码  把链接中的号码填入拨号页，确认后拨打\n"
           "  --dial 号码            同上\n"
           "  --plan 方案名          切换到该呼转方案：客户端先列出要做的更改，确认后切换\n"
           "  -h, --help             显示本帮助并退出\n"
           "  -v, --version          显示版本并退出\n"
           "\n"
           "也接受 Qt 的通用选项，如 -platform、-display。\n"
           "退出状态：0 成功；1 正在运行的客户端没有应答；2 命令行有误。\n"
           "详见 man zorvane。\n";
}

Text ShortUsage(const Text& program, const Text& problem) {
    return program + "：无法识别的选项“" + problem + "”\n" + "用法：" + program +
           " [/free] [tel:号码 | callto:号码 | --dial 号码]；详见 " + program + " --help\n";
}

} // namespace zv
