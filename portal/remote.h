// What other programs ask of the running client (over the session bus, or a verb of the
// command line): the outcome of a dial, the account and the forwarding as the last refresh read
// them, and how a verb prints each on standard output, as text or as JSON.
#pragma once

#include "net/text.h"
#include "portal/account.h"
#include "portal/result.h"

#include <ctime>
#include <optional>
#include <vector>

namespace zv {

// How a number another program asked to dial ended: the portal set the call up, the person
// said No (or the call was cancelled before it went out), the portal refused or could not be
// reached, or the call may have been placed but no whole answer came back.
enum class DialOutcome { kPlaced, kDeclined, kFailed, kUnknown };
const char* DialOutcomeName(DialOutcome outcome); // "placed", "declined", "failed", "unknown"
std::optional<DialOutcome> DialOutcomeNamed(const Text& name);
// The outcome of a call request that was sent (or cancelled before it went out).
DialOutcome DialOutcomeOf(const PortalResult& result);

// The account as the last refresh read it. Texts in UTF-8, as the labels show them; the
// numbers where the texts read as an amount or as minutes.
struct AccountReport {
    Text name, balance, freeMinutes, usedMinutes;
    std::optional<long long> balanceFen, freeMinuteCount, usedMinuteCount;
    std::time_t readAt = 0;
};
AccountReport AccountReportOf(const AccountOverview& overview, std::time_t readAt);

// The forwarding as the last refresh read it: the numbers in order with their memos, and the
// settings in force, each under its key (see ForwardingSettingKeys) with the account tab's text.
struct ForwardingReport {
    struct Number {
        Text number, memo;
    };
    std::vector<Number> numbers;
    std::vector<std::pair<Text, Text>> settings; // key, value (UTF-8)
    std::time_t readAt = 0;
};
ForwardingReport ForwardingReportOf(const AccountOverview& overview, std::time_t readAt);
// The settings' keys in their order ("transfer-type", ...), with the caption the account tab
// gives each (UTF-8).
struct SettingKeyName {
    const char* key;
    const char* caption;
};
const std::vector<SettingKeyName>& ForwardingSettingKeys();

// What a verb prints on standard output (UTF-8, ending in a line break).
Text AccountOutput(const AccountReport& report, bool json);
Text ForwardingOutput(const ForwardingReport& report, bool json);
Text DialOutput(const Text& number, DialOutcome outcome, bool json);
Text SelfTestOutput(const TextList& findings, bool json); // findings in UTF-8; none: all found
// A verb that got no answer: its code ("no-client", "not-signed-in", ...) and message, as JSON.
Text ErrorJson(const Text& code, const Text& message);
// A dial's exit status: 0 when the call was placed, else 1.
int ExitStatusOf(DialOutcome outcome);

// The errors a method of the running client ends with.
namespace errors {
inline constexpr const char* kNotSignedIn = "com.zorvane.Client1.Error.NotSignedIn";
inline constexpr const char* kBusy = "com.zorvane.Client1.Error.Busy";
inline constexpr const char* kBadNumber = "com.zorvane.Client1.Error.BadNumber";
inline constexpr const char* kEnded = "com.zorvane.Client1.Error.Ended";
inline constexpr const char* kNoSuchPlan = "com.zorvane.Client1.Error.NoSuchPlan";
inline constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
inline constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
} // namespace errors

// How a verb's question went: the running client answered (with a value or an error), there
// was none, or it did not answer in time.
enum class Reached { kAnswered, kNoClient, kNoAnswer };
// A verb that got no value: its exit status, the code its JSON error carries and what it says
// (UTF-8). error is the error's name, detail its text, value the number of "--dial" or the
// plan of "--plan".
struct VerbFailure {
    int status;
    Text code, message;
};
VerbFailure VerbFailureOf(Reached reached, const Text& error, const Text& detail,
                          const Text& value);

// What "--plan NAME" prints of the switch's outcome ("switched", "declined", "cancelled",
// "failed", "unknown"), and its exit status: 0 when switched.
Text PlanOutput(const Text& name, const Text& outcome, bool json);
int PlanExitStatus(const Text& outcome);

// A JSON string literal of a UTF-8 text.
Text JsonString(const Text& utf8);
// "2025-03-18T09:05:07+08:00", in local time.
Text ReadTimeIso(std::time_t t);

} // namespace zv
