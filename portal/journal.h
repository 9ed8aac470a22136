// The outcomes of the last requests to the portal, kept in memory for the diagnostic report:
// what kind of operation, when, how its request ended and the verdict. Nothing of what was sent
// or read is kept.
#pragma once

#include "portal/result.h"

#include <ctime>
#include <vector>

namespace zv {

struct OperationNote {
    const char* kind; // "login", "overview", "call", "options", ...
    std::time_t at;
    RequestEnd end;
    Verdict verdict;
};

// Keeps the outcome, the oldest going once kNotesKept are kept; returns it unchanged.
PortalResult NoteOperation(const char* kind, const PortalResult& result);
// Oldest first.
std::vector<OperationNote> RecentOperations();
void ForgetOperations();

inline constexpr size_t kNotesKept = 20;

} // namespace zv
