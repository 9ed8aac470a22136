// The balance and the free minutes as the refreshes read them, oldest first, kept in a file of
// their own beside the call history.
#pragma once

#include "net/text.h"

#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace zv {

struct ReadingValues {
    long long balanceFen = 0;
    long long freeMinutes = 0; // the free call minutes granted
    long long usedMinutes = 0; // of those, the ones used
    bool operator==(const ReadingValues&) const = default;
};

struct Reading {
    std::time_t time = 0;
    ReadingValues values;
    // The balance rose since the reading before: money was paid in.
    bool topUp = false;
    bool operator==(const Reading&) const = default;
};

// One reading a line, the fields apart by tabs: the local time with its offset from UTC
// ("2025-03-18 09:05:07 +0800"), the balance in fen, the free minutes, the used minutes, and
// "topup" or nothing. A line that does not read is skipped.
class ReadingsFile {
  public:
    explicit ReadingsFile(Text path) : path_(std::move(path)) {}
    const Text& path() const { return path_; }

    // False when the file is there but cannot be read.
    bool Read(std::vector<Reading>& oldestFirst) const;
    std::vector<Reading> List() const;

    enum class Recorded { Added, Skipped, Failed };
    // Keeps the values read at now, unless the last reading holds the same values and is less
    // than kQuietSeconds away. Readings more than kKeepYears before now go. A file that is there
    // but cannot be read is never replaced: Failed.
    Recorded Record(const ReadingValues& values, std::time_t now) const;

    static constexpr std::time_t kQuietSeconds = 600;
    static constexpr int kKeepYears = 5;
    // A refresh every ten minutes for five years stays far below these.
    static constexpr size_t kMaxReadings = 300000;
    static constexpr size_t kMaxFile = 24u << 20;

  private:
    Text path_;
};

// "2025-03-18 09:05:07 +0800": the local time and its offset; and back, exactly.
Text StampText(std::time_t t);
std::optional<std::time_t> ParseStamp(std::string_view stamp);

// The same moment years earlier by the calendar (29 February goes to 1 March).
std::time_t YearsBefore(std::time_t t, int years);

} // namespace zv
