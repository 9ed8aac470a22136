/*
 * Keeps the readings in a tab-separated text file that is always rewritten whole. ParseLine turns
 * one line into a Reading, using Integer for the three numbers and ParseStamp for the time, and
 * Line turns a Reading back into one line. Read parses every line and skips any that fails. Record
 * reads the whole file, may skip a repeat of the last reading, drops readings that are too old or
 * too many, appends the new one and writes everything back through ReplaceFile. StampText and
 * ParseStamp are inverses over the stamp format.
 */
#include "store/readings.h"

#include "store/files.h"

#include <cerrno>
#include <sys/stat.h>

namespace zv {

namespace {

constexpr int kFields = 5;
const char kTopUp[] = "topup";

// An optional "-" and 1 to 15 digits; nothing else.
std::optional<long long> Integer(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    if (s.empty() || s.size() > 15) return std::nullopt;
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

// Digits at the places the shape gives, the shape's own characters elsewhere.
bool Shaped(std::string_view s, std::string_view shape) {
    if (s.size() != shape.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (shape[i] == '0' ? (s[i] < '0' || s[i] > '9') : s[i] != shape[i]) return false;
    return true;
}

// This reads the digits blindly, so callers must check them first with Shaped, as ParseStamp does.
int Digits(std::string_view s, size_t at, size_t count) {
    int n = 0;
    for (size_t i = at; i < at + count; ++i)
        n = n * 10 + (s[i] - '0');
    return n;
}

bool ParseLine(std::string_view line, Reading& r) {
    // The '\r' of a CRLF line end is dropped here, before the fields are split.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view f[kFields];
    int n = 0;
    for (size_t from = 0;;) {
        const size_t tab = line.find('\t', from);
        // The check comes before the store, so a sixth field rejects the line instead of writing
        // past f.
        if (n == kFields) return false;
        f[n++] =
            line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
        if (tab == std::string_view::npos) break;
        from = tab + 1;
    }
    if (n != kFields || !(f[4].empty() || f[4] == kTopUp)) return false;
    const auto time = ParseStamp(f[0]);
    const auto balance = Integer(f[1]), free = Integer(f[2]), used = Integer(f[3]);
    // The balance may be negative, but the free and used minute counts may not.
    if (!time || !balance || !free || !used || *free < 0 || *used < 0) return false;
    r = {*time, {*balance, *free, *used}, !f[4].empty()};
    return true;
}

Text Line(const Reading& r) {
    return StampText(r.time) + '\t' + FromNumber(r.values.balanceFen) + '\t' +
           FromNumber(r.values.freeMinutes) + '\t' + FromNumber(r.values.usedMinutes) + '\t' +
           (r.topUp ? kTopUp : "") + '\n';
}

} // namespace

bool ReadingsFile::Read(std::vector<Reading>& out) const {
    out.clear();
    struct stat st;
    // A file that does not exist reads as no readings. Any other stat error falls through to
    // ReadRegularFile, which decides the result.
    if (::stat(path_.c_str(), &st) != 0 && errno == ENOENT) return true;
    Text bytes;
    if (!ReadRegularFile(path_, bytes, kMaxFile)) return false;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        Reading r;
        if (ParseLine(rest.substr(0, nl), r)) out.push_back(r);
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
    return true;
}

std::vector<Reading> ReadingsFile::List() const {
    std::vector<Reading> readings;
    Read(readings);
    return readings;
}

ReadingsFile::Recorded ReadingsFile::Record(const ReadingValues& values, std::time_t now) const {
    std::vector<Reading> readings;
    if (!Read(readings)) return Recorded::Failed;
    const Reading* last = readings.empty() ? nullptr : &readings.back();
    // Either way round: a clock set back a little makes no second reading either.
    if (last && last->values == values && now - last->time < kQuietSeconds &&
        last->time - now < kQuietSeconds)
        return Recorded::Skipped;
    // topUp compares with the last reading in the file before any pruning, so it holds even when
    // that reading is about to be dropped for age.
    const Reading reading{now, values, last && values.balanceFen > last->values.balanceFen};
    const std::time_t oldest = YearsBefore(now, kKeepYears);
    std::erase_if(readings, [oldest](const Reading& r) { return r.time < oldest; });
    // With 300,000 readings kept, this leaves the newest 299,999, so the push below brings the
    // count back to exactly kMaxReadings.
    if (readings.size() >= kMaxReadings)
        readings.erase(readings.begin(), readings.end() - (kMaxReadings - 1));
    readings.push_back(reading);
    Text bytes;
    for (const Reading& r : readings)
        bytes += Line(r);
    return ReplaceFile(path_, bytes) ? Recorded::Added : Recorded::Failed;
}

Text StampText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[48];
    // %z gives the sign and four digits, the shape that ParseStamp expects.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S %z", &tm);
    return buf;
}

std::optional<std::time_t> ParseStamp(std::string_view s) {
    if (!Shaped(s, "0000-00-00 00:00:00 +0000") && !Shaped(s, "0000-00-00 00:00:00 -0000"))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = Digits(s, 0, 4) - 1900;
    tm.tm_mon = Digits(s, 5, 2) - 1;
    tm.tm_mday = Digits(s, 8, 2);
    tm.tm_hour = Digits(s, 11, 2);
    tm.tm_min = Digits(s, 14, 2);
    tm.tm_sec = Digits(s, 17, 2);
    const int offsetHours = Digits(s, 21, 2), offsetMinutes = Digits(s, 23, 2);
    // Seconds are not compared after timegm, so 60 seconds has to be rejected here or it would
    // roll over into the next minute.
    if (offsetHours > 14 || offsetMinutes > 59 || tm.tm_sec > 59) return std::nullopt;
    const std::tm given = tm;
    const std::time_t utc = timegm(&tm);
    // timegm carries 31 April over into May: a date that is not one does not read.
    if (tm.tm_year != given.tm_year || tm.tm_mon != given.tm_mon || tm.tm_mday != given.tm_mday ||
        tm.tm_hour != given.tm_hour || tm.tm_min != given.tm_min)
        return std::nullopt;
    // The stamp was converted as if it were UTC. An offset of "+0800" means local time is ahead of
    // UTC, so eight hours are subtracted. For example, 09:05:07 +0800 becomes 01:05:07 UTC.
    const std::time_t offset = (offsetHours * 60 + offsetMinutes) * 60;
    return s[20] == '+' ? utc - offset : utc + offset;
}

std::time_t YearsBefore(std::time_t t, int years) {
    // The calendar arithmetic is done in UTC. timegm then normalizes an impossible date, such as
    // 29 February in a non-leap year.
    std::tm tm{};
    gmtime_r(&t, &tm);
    tm.tm_year -= years;
    return timegm(&tm);
}

} // namespace zv
