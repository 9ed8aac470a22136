// zorvane-devportal: the stand-in portal and web site on a loopback port.
#include "devportal/devportal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
// Written only by the signal handler; the main loop and the control reader poll it.
volatile std::sig_atomic_t quit = 0;
void OnSignal(int) {
    quit = 1;
}

void Usage() {
    std::fprintf(
        stderr,
        "usage: zorvane-devportal [--port N] [--idle-minutes M] [--fault PREFIX=MODE]...\n"
        "                         [--trickle-ms N] [--log-file F] [--state-file F]\n"
        "                         [--control F]\n"
        "  --port 0 (the default) picks a free port; it binds 127.0.0.1 only\n"
        "  MODE: refuse stall cut not-utf8 not-gb2312 huge slow not-http trickle\n"
        "        alter-balance alter-rows alter-options (the page as a new portal might serve it)\n"
        "  --trickle-ms N: the pause between two lines or bytes of a trickle (1000)\n"
        "  --control F: commands read line by line from F (a FIFO), while the portal runs:\n"
        "    fault PREFIX=MODE | clear-faults | expire | balance AMOUNT\n");
}

// One command of the control channel; false when it is not understood.
bool Control(zvdev::DevPortal& portal, const std::string& line) {
    // The verb is the text before the first space; a line without a space is all verb with an
    // empty argument.
    const auto space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    if (verb == "fault") {
        // The last '=' separates prefix from mode, so a prefix may itself contain '='; an unknown
        // mode is passed on as Fault::None.
        const auto eq = arg.rfind('=');
        if (eq == std::string::npos) return false;
        portal.SetFault(arg.substr(0, eq), zvdev::ParseFault(arg.substr(eq + 1)));
    } else if (verb == "clear-faults") {
        portal.ClearFaults();
    } else if (verb == "expire") {
        portal.ExpireSessions();
    } else if (verb == "balance" && !arg.empty()) {
        // The text is stored as given, unchecked: "balance 12.50" makes the balance "12.50"; a
        // bare "balance" falls through as not understood.
        portal.EditAccount([&arg](zvdev::Account& a) { a.balance = arg; });
    } else {
        return false;
    }
    return true;
}

// Reads commands until the program ends; a FIFO is opened again whenever its writer closes it.
void ReadControl(zvdev::DevPortal& portal, const std::string& path) {
    while (!quit) {
        // Opening a FIFO for reading waits for a writer; when the writer closes, getline hits end
        // of file and the outer loop reopens the path. If it cannot be opened at all, the control
        // channel ends for good.
        std::ifstream in(path);
        if (!in) return;
        std::string line;
        while (std::getline(in, line)) {
            // Removes a carriage return so lines written with CRLF endings match the verbs.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            const bool ok = Control(portal, line);
            // Every command is echoed and flushed at once, so a script reading the output sees it
            // without delay.
            std::printf("control: %s%s\n", line.c_str(), ok ? "" : " (not understood)");
            std::fflush(stdout);
        }
    }
}
} // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string logFile, stateFile, controlFile;
    zvdev::Options options;
    std::vector<std::pair<std::string, zvdev::Fault>> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last falls through to the usage message and exit
        // code 2.
        const bool hasValue = i + 1 < argc;
        if (a == "--port" && hasValue) {
            // atoi gives 0 for text that is no number, which Start takes as a request for a free
            // port.
            port = std::atoi(argv[++i]);
        } else if (a == "--idle-minutes" && hasValue) {
            options.idleMinutes = std::atoi(argv[++i]);
        } else if (a == "--trickle-ms" && hasValue) {
            options.trickleMs = std::atoi(argv[++i]);
        } else if (a == "--log-file" && hasValue) {
            logFile = argv[++i];
        } else if (a == "--state-file" && hasValue) {
            stateFile = argv[++i];
        } else if (a == "--control" && hasValue) {
            controlFile = argv[++i];
        } else if (a == "--fault" && hasValue) {
            const std::string f = argv[++i];
            const auto eq = f.rfind('=');
            if (eq == std::string::npos) {
                Usage();
                return 2;
            }
            faults.emplace_back(f.substr(0, eq), zvdev::ParseFault(f.substr(eq + 1)));
        } else {
            Usage();
            // --help prints the usage and exits 0; any other unrecognised argument exits 2.
            return a == "--help" ? 0 : 2;
        }
    }
    // Printing the digits lets a script read each captcha and submit it.
    options.onCaptcha = [](const std::string& digits) {
        std::printf("captcha: %s\n", digits.c_str());
        std::fflush(stdout);
    };
    // For scripts that check what reached the portal: one line per request, led by the
    // number of the connection it came on, and the account's state after each one.
    options.onRequest = [&logFile, &stateFile](const zvdev::LoggedRequest& r,
                                               const zvdev::Account& a) {
        if (!logFile.empty()) {
            std::string body = r.body;
            for (char& c : body)
                if (c == '\n' || c == '\r') c = ' ';
            // The log is opened and closed in append mode for each request, so the file can be
            // read or truncated between requests.
            if (FILE* f = std::fopen(logFile.c_str(), "a")) {
                std::fprintf(f, "#%d %s %s %s %s\n", r.connection, r.method.c_str(),
                             r.target.c_str(), r.version.c_str(), body.c_str());
                std::fclose(f);
            }
        }
        if (!stateFile.empty()) {
            std::string s = "password=" + a.password + "\nforwards=";
            for (const auto& fw : a.forwards)
                s += fw.number + ":" + fw.memo + ",";
            s += "\ncalls=";
            for (const auto& c : a.calls)
                s += c.caller + ">" + c.callee + ",";
            // The seven settings are joined without separators: values 1,0,1,1,1,0,3 give
            // "1011103".
            s += "\nsettings=" + std::to_string(a.transType) + std::to_string(a.transCallerType) +
                 std::to_string(a.ringType) + std::to_string(a.ringMode) +
                 std::to_string(a.forbidFlag) + std::to_string(a.isMsg) + std::to_string(a.ringId) +
                 "\nblacklist=" + std::to_string(a.blacklist.size()) + "\n";
            // Writing to a side file and renaming it over the state file means a reader sees
            // either the old state or the complete new one.
            const std::string tmp = stateFile + ".part";
            if (FILE* f = std::fopen(tmp.c_str(), "w")) {
                std::fputs(s.c_str(), f);
                std::fclose(f);
                std::rename(tmp.c_str(), stateFile.c_str());
            }
        }
    };
    // The callbacks capture logFile and stateFile by reference; both outlive the portal, which is
    // stopped before main returns.
    zvdev::DevPortal portal(options);
    if (!portal.Start(port)) {
        std::fprintf(stderr, "zorvane-devportal: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    for (const auto& [prefix, fault] : faults)
        portal.SetFault(prefix, fault);
    const zvdev::Account a = portal.account();
    // The port is printed after Start, so with --port 0 the port actually chosen is reported.
    std::printf("port: %d\naccount: %s\npassword: %s\n", portal.port(), a.number.c_str(),
                a.password.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!controlFile.empty())
        std::thread([&portal, controlFile] { ReadControl(portal, controlFile); }).detach();
    while (!quit)
        ::pause();
    portal.Stop();
    return 0;
}
