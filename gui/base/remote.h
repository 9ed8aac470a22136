// What another program, or a verb of the command line, asks of the running client, and how the
// answers travel: over the session bus when there is one, else over the single instance's
// socket. The names of the bus, and the values each method answers with.
#pragma once

#include "portal/commandline.h"
#include "portal/remote.h"

#include <QString>
#include <QVariant>

namespace zv {

namespace bus {
// The running client's object, its own interface and the desktop's application interface.
inline constexpr const char* kObjectPath = "/com/zorvane/Client";
inline constexpr const char* kInterface = "com.zorvane.Client1";
inline constexpr const char* kApplication = "org.freedesktop.Application";
} // namespace bus

// A session bus this start can use: named in the environment (or the user's bus socket) and
// reachable. Then the bus name is the single instance; else the socket is.
bool UseSessionBus();

// The answer of the running client to a method call.
struct RemoteAnswer {
    Reached reached = Reached::kNoClient;
    QString error;   // the error's name, when it ended with one
    QString message; // its text
    QVariant value;  // the value it answered with
};

// Calls a method of com.zorvane.Client1 on the running client and waits at most timeoutMs.
RemoteAnswer AskRunningClient(const QString& method, const QVariantList& arguments, int timeoutMs);

// Runs a verb (after a QCoreApplication exists): asks the running client, prints the answer
// on standard output (errors on standard error, and as JSON on standard output with "--json")
// and gives the exit status.
int RunVerb(const CommandLine& line, const Text& program);

// The values the methods answer with, as the bus and the socket carry them (a{sv}).
QVariantMap AccountValues(const AccountReport& report);
AccountReport AccountReportFrom(const QVariantMap& values);
QVariantMap ForwardingValues(const ForwardingReport& report);
ForwardingReport ForwardingReportFrom(const QVariantMap& values);

} // namespace zv
