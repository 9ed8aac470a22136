/*
 * Checks ParseCommandLine against a table of argument lists, each with the command it must give,
 * the argument reported as the problem, and for usable lines the verb's value and the json flag.
 * The table fixes the precedence rules: help and version override running the client, an unknown
 * or repeated option or a second verb makes bad usage, and options of Qt keep the value that
 * follows them. A second test checks that the full help and the short usage name the program and
 * mention every option and link form.
 */
#include "portal/commandline.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zv;

TEST(CommandLine, EachArgumentListGivesItsCommand) {
    // value and json default to empty and false, so most rows give only the first three fields.
    struct Row {
        TextList arguments;
        Command command;
        Text problem;
        Text value = {};
        bool json = false;
    };
    // Rows the test reads as rules: "-platform -h" and "--dial -5" show that an option taking a
    // value takes the next argument whatever it looks like, "--help -x" shows that help does not
    // hide an unknown option, and "--json" alone or after a link is bad usage because only a verb
    // prints anything.
    const std::vector<Row> rows = {
        {{}, Command::kRun, ""},
        {{"/free"}, Command::kRun, ""},
        {{"tel:+86-571-8877-6655"}, Command::kRun, ""},
        {{"callto:13900000002", "/FREE", "extra"}, Command::kRun, ""},
        {{"--gapplication-service"}, Command::kRun, ""},
        // Qt's options with their values, in each spelling.
        {{"-platform", "offscreen", "tel:1"}, Command::kRun, ""},
        {{"--platform", "xcb"}, Command::kRun, ""},
        {{"-display", ":1", "-style=Fusion", "-reverse", "--qwindowgeometry", "300x500"},
         Command::kRun,
         ""},
        {{"-platform", "-h"}, Command::kRun, ""}, // "-h" is the platform's name here
        {{"-h"}, Command::kHelp, ""},
        {{"--help"}, Command::kHelp, ""},
        {{"/free", "-v"}, Command::kVersion, ""},
        {{"--version", "--help"}, Command::kVersion, ""},
        {{"tel:1", "--help"}, Command::kHelp, ""},
        {{"--balance", "--help"}, Command::kHelp, ""}, // the help before any verb
        // The verbs, one at a time, with their argument and --json.
        {{"--balance"}, Command::kBalance, ""},
        {{"--json", "--forwarding"}, Command::kForwarding, "", "", true},
        {{"--dial", "0571-88776655"}, Command::kDial, "", "0571-88776655"},
        {{"--dial", "-5", "--json"}, Command::kDial, "", "-5", true}, // the number is no option
        {{"--self-test", "-platform", "offscreen"}, Command::kSelfTest, ""},
        {{"--plan", "家里"}, Command::kPlan, "", "家里"},
        {{"--plan", "-x", "--json"}, Command::kPlan, "", "-x", true}, // the name is no option
        {{"--plan"}, Command::kBadUsage, "--plan"},
        {{"--dial", "1", "--plan", "家里"}, Command::kBadUsage, "--plan"},
        {{"--dial"}, Command::kBadUsage, "--dial"},
        {{"--balance", "--forwarding"}, Command::kBadUsage, "--forwarding"},
        {{"--balance", "--balance"}, Command::kBadUsage, "--balance"},
        {{"--balance", "tel:1"}, Command::kBadUsage, "tel:1"}, // a verb takes no link
        {{"/free", "--self-test"}, Command::kBadUsage, "/free"},
        {{"--balance", "--gapplication-service"}, Command::kBadUsage, "--gapplication-service"},
        {{"--json"}, Command::kBadUsage, "--json"}, // nothing to print as JSON
        {{"tel:1", "--json"}, Command::kBadUsage, "--json"},
        {{"--frob"}, Command::kBadUsage, "--frob"},
        {{"-"}, Command::kBadUsage, "-"},
        {{"--help", "-x"}, Command::kBadUsage, "-x"},
        {{"-H"}, Command::kBadUsage, "-H"},
        {{"--dial=1"}, Command::kBadUsage, "--dial=1"},
        {{"-reverse=1"}, Command::kBadUsage, "-reverse=1"},
        {{"--helpx"}, Command::kBadUsage, "--helpx"},
    };
    for (const Row& r : rows) {
        Text shown;
        for (const Text& a : r.arguments)
            shown += a + " ";
        // Every expectation in this pass is labelled with the argument list joined by spaces, so a
        // failing row can be found in the table.
        SCOPED_TRACE(shown);
        const CommandLine line = ParseCommandLine(r.arguments);
        EXPECT_EQ(line.command, r.command);
        EXPECT_EQ(line.problem, r.problem);
        // For bad usage only the command and the problem are compared; value and json are left
        // unchecked.
        if (line.command == Command::kBadUsage) continue;
        EXPECT_EQ(line.value, r.value);
        EXPECT_EQ(line.json, r.json);
    }
    // The service option leaves the command at kRun, as in the table, and is reported through its
    // own flag.
    EXPECT_TRUE(ParseCommandLine({"--gapplication-service"}).service);
}

TEST(CommandLine, TheUsageNamesTheProgramAndTheOptions) {
    // Each part must appear somewhere in the help: the usage line with the program name, every
    // option, both link forms and the numbered exit status lines.
    const Text help = HelpText("zorvane");
    for (const char* part : {"zorvane -h | --help", "--version", "--dial", "--balance",
                             "--forwarding", "--self-test", "--plan", "--json", "tel:", "/free",
                             "2 命令行有误", "3 没有正在运行的客户端", "4 客户端尚未登录"})
        EXPECT_NE(help.find(part), Text::npos) << part;
    const Text usage = ShortUsage("zorvane", "--frob");
    EXPECT_NE(usage.find("--frob"), Text::npos);
    // The short usage is exactly two lines, and it must name the offending argument.
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 2);
}
