#include "portal/journal.h"

#include "store/clock.h"

#include <deque>

namespace zv {

namespace {
// Requests are made on the one thread of the windows.
std::deque<OperationNote>& Notes() {
    static std::deque<OperationNote> notes;
    return notes;
}
} // namespace

PortalResult NoteOperation(const char* kind, const PortalResult& result) {
    std::deque<OperationNote>& notes = Notes();
    notes.push_back({kind, Now(), result.end, result.verdict});
    while (notes.size() > kNotesKept)
        notes.pop_front();
    return result;
}

std::vector<OperationNote> RecentOperations() {
    return {Notes().begin(), Notes().end()};
}

void ForgetOperations() {
    Notes().clear();
}

} // namespace zv
