#include "portal/commandline.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zv;

TEST(CommandLine, EachArgumentListGivesItsCommand) {
    struct Row {
        TextList arguments;
        Command command;
        Text problem;
    };
    const std::vector<Row> rows = {
        {{}, Command::kRun, ""},
        {{"/free"}, Command::kRun, ""},
        {{"tel:+86-571-8877-6655"}, Command::kRun, ""},
        {{"callto:13900000002", "/FREE", "extra"}, Command::kRun, ""},
        {{"--dial", "0571-88776655"}, Command::kRun, ""},
        {{"--dial", "-5"}, Command::kRun, ""}, // the number is never an option
        {{"--dial"}, Command::kRun, ""},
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
        SCOPED_TRACE(shown);
        const CommandLine line = ParseCommandLine(r.arguments);
        EXPECT_EQ(line.command, r.command);
        EXPECT_EQ(line.problem, r.problem);
    }
}

TEST(CommandLine, TheUsageNamesTheProgramAndTheOptions) {
    const Text help = HelpText("zorvane");
    for (const char* part :
         {"zorvane -h | --help", "--version", "--dial", "--plan", "tel:", "/free", "2 命令行有误"})
        EXPECT_NE(help.find(part), Text::npos) << part;
    const Text usage = ShortUsage("zorvane", "--frob");
    EXPECT_NE(usage.find("--frob"), Text::npos);
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 2);
}
