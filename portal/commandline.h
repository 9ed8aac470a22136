// What the command line asks of the program before any window or running client is involved:
// the help and the version are answered at once, a verb asks the running client and prints its
// answer, an option nobody knows is refused.
#pragma once

#include "net/text.h"

namespace zv {

// What a start does. kRun starts the client (or hands the arguments to the running one); the
// verbs ask the running client and end.
enum class Command {
    kRun,
    kHelp,
    kVersion,
    kBadUsage,
    kBalance,
    kForwarding,
    kDial,
    kSelfTest,
    kPlan
};

// The program's exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;     // refused or failed; no answer from a running client
inline constexpr int kExitUsage = 2;       // the command line is not understood
inline constexpr int kExitNoClient = 3;    // a verb found no running client
inline constexpr int kExitNotSignedIn = 4; // a verb found the running client not signed in

struct CommandLine {
    Command command = Command::kRun;
    Text problem;         // kBadUsage: the argument that was not understood, as given
    Text value;           // a verb's argument: the number of "--dial", the plan of "--plan"
    bool json = false;    // "--json": a verb prints its answer as JSON
    bool service = false; // "--gapplication-service": started by the session bus for its name
};

// True for the commands that ask the running client and end.
bool IsVerb(Command command);
// The method of the running client a verb calls.
const char* VerbMethod(Command command);

// Reads the arguments after the program's name. "/free" as the first argument, tel: and
// callto: links and Qt's own options (as "-platform xcb", "--display=:1") run the client;
// "-h"/"--help" and "-v"/"--version" ask for the help or the version (the first such option
// counts, before any verb); "--balance", "--forwarding", "--dial NUMBER", "--self-test" and
// "--plan NAME" are verbs, one at a time, with "--json" beside them if wanted; any other argument
// that starts with "-", and a link or word beside a verb, is refused.
CommandLine ParseCommandLine(const TextList& arguments);

// The help for "--help" (UTF-8), and the two lines an unknown option gets on standard error.
Text HelpText(const Text& program);
Text ShortUsage(const Text& program, const Text& problem);

} // namespace zv
