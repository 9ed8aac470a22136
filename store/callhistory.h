// The calls the client placed, newest first, kept in a file of their own beside the phone book.
#pragma once

#include "net/text.h"
#include "store/contact.h"

#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace zv {

// What the portal answered: it set the call up, it refused, or its reply was damaged and it
// may have set it up all the same.
enum class CallOutcome { Accepted, Refused, Unknown };

struct CallRecord {
    Text time;   // local time, "YYYY-MM-DD HH:MM:SS"
    Text caller; // the forwarding number the portal rang first
    Text callee;
    Text name; // the callee's name in the phone book; empty when it is not there
    CallOutcome outcome = CallOutcome::Unknown;
    bool operator==(const CallRecord&) const = default;
};

// One record a line, the fields apart by tabs, in GBK. A tab or line break inside a field
// becomes a space, so no field can break a line; a line that does not read as a record is
// skipped.
class CallHistory {
  public:
    explicit CallHistory(Text path) : path_(std::move(path)) {}
    const Text& path() const { return path_; }

    std::vector<CallRecord> List() const;
    // Keeps the record as the newest; beyond kMaxRecords the oldest go. False when nothing
    // was written: also for a file that is there but cannot be read, which is never replaced.
    bool Add(const CallRecord& record) const;
    // Removes the newest record equal to this one.
    bool Remove(const CallRecord& record) const;
    bool Clear() const;

    static constexpr size_t kMaxRecords = 1000;
    // Longer fields are cut (at a character's start): a number pasted by mistake cannot
    // swell the file.
    static constexpr size_t kMaxField = 256;
    static constexpr size_t kMaxFile = 4u << 20;

  private:
    // The records oldest first; false when the file is there but cannot be read.
    bool Load(std::vector<CallRecord>& oldestFirst) const;
    bool Save(const std::vector<CallRecord>& oldestFirst) const;
    Text path_;
};

// "YYYY-MM-DD HH:MM:SS" in local time; and back, nothing for another shape.
Text LocalTimeText(std::time_t t);
std::optional<std::time_t> LocalTimeOf(std::string_view text);

// The name of the first contact whose number, without the blanks around it, is the number's.
Text ContactNameFor(const std::vector<Contact>& contacts, const Text& number);

} // namespace zv
