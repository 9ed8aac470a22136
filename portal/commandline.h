// What the command line asks of the program before any window or running client is involved:
// the help and the version are answered at once, an option nobody knows is refused.
#pragma once

#include "net/text.h"

namespace zv {

// What a start does. kRun starts the client (or hands the arguments to the running one).
enum class Command { kRun, kHelp, kVersion, kBadUsage };

// The program's exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // a running client could not be reached
inline constexpr int kExitUsage = 2;

struct CommandLine {
    Command command = Command::kRun;
    Text problem; // kBadUsage: the argument that was not understood, as given
};

// Reads the arguments after the program's name. "/free" as the first argument, "--dial NUMBER",
// "--plan NAME", tel: and callto: links and Qt's own options (as "-platform xcb", "--display=:1")
// all run the client; "-h"/"--help" and "-v"/"--version" ask for the help or the version (the first
// such option counts); any other argument that starts with "-" is refused.
CommandLine ParseCommandLine(const TextList& arguments);

// The forwarding plan "--plan NAME" asks the client to switch to (the last one given), as given.
struct PlanRequest {
    bool present = false;
    Text name;
};
PlanRequest PlanRequestOf(const TextList& arguments);

// The help for "--help" (UTF-8), and the two lines an unknown option gets on standard error.
Text HelpText(const Text& program);
Text ShortUsage(const Text& program, const Text& problem);

} // namespace zv
