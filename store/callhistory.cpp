/*
 * Reads and writes the call history file, one tab-separated line per record, and gives helpers for
 * the time text and for contact names. Load reads the whole file, up to kMaxFile, skips lines that
 * do not parse, and keeps the newest kMaxRecords. Every public method does a full Load; Add,
 * Remove and Clear then rewrite the whole file through Save and ReplaceFile. Field cleans each
 * value on the way out so every line reads back as one record.
 */
#include "store/callhistory.h"

#include "store/files.h"

#include <cerrno>
#include <sys/stat.h>

namespace zv {

namespace {

// The position of each word is the CallOutcome value, Accepted, Refused, Unknown, so saving and
// loading index the same table.
const char* const kOutcomeWords[] = {"accepted", "refused", "unknown"};
constexpr int kFields = 5;

// The field as one line: no tab, line break or zero byte, at most kMaxField bytes cut
// before a character, never inside one. GBK's second bytes are all from 0x40 on, so the
// bytes replaced are always characters of their own.
Text Field(const Text& value) {
    size_t end = 0;
    while (end < value.size() && end < CallHistory::kMaxField) {
        // A lead byte with a byte after it counts as one two-byte character: with kMaxField 256
        // and a lead byte at offset 255, 255 + 2 > 256, so the cut falls at 255.
        const size_t width =
            IsLeadByte(static_cast<unsigned char>(value[end])) && end + 1 < value.size() ? 2 : 1;
        if (end + width > CallHistory::kMaxField) break;
        end += width;
    }
    Text out = value.substr(0, end);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n' || c == '\0') c = ' ';
    return out;
}

bool IsTime(std::string_view t) {
    static const char kShape[] = "0000-00-00 00:00:00";
    // sizeof kShape - 1 is 19, the length of "YYYY-MM-DD HH:MM:SS".
    if (t.size() != sizeof kShape - 1) return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (kShape[i] == '0' ? (t[i] < '0' || t[i] > '9') : t[i] != kShape[i]) return false;
    return true;
}

bool ParseLine(std::string_view line, CallRecord& r) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view f[kFields];
    int n = 0;
    for (size_t from = 0;;) {
        const size_t tab = line.find('\t', from);
        // Checked before storing, so a line with a sixth field fails rather than being cut.
        if (n == kFields) return false;
        f[n++] =
            line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
        if (tab == std::string_view::npos) break;
        from = tab + 1;
    }
    // The time must have the shape and the callee must not be empty; caller and name may be empty.
    if (n != kFields || !IsTime(f[0]) || f[2].empty()) return false;
    int outcome = -1;
    for (int i = 0; i < 3; ++i)
        if (f[4] == kOutcomeWords[i]) outcome = i;
    if (outcome < 0) return false;
    r = {Text(f[0]), Text(f[1]), Text(f[2]), Text(f[3]), static_cast<CallOutcome>(outcome)};
    return true;
}

} // namespace

bool CallHistory::Load(std::vector<CallRecord>& out) const {
    out.clear();
    struct stat st;
    // A missing file is an empty history and a success; any other stat failure goes on to
    // ReadRegularFile.
    if (::stat(path_.c_str(), &st) != 0 && errno == ENOENT) return true;
    Text bytes;
    if (!ReadRegularFile(path_, bytes, kMaxFile)) return false;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        CallRecord r;
        if (ParseLine(rest.substr(0, nl), r)) out.push_back(std::move(r));
        // A last line without a newline is still read.
        rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    }
    // Only the newest kMaxRecords stay, the file being oldest first.
    if (out.size() > kMaxRecords) out.erase(out.begin(), out.end() - kMaxRecords);
    return true;
}

bool CallHistory::Save(const std::vector<CallRecord>& records) const {
    Text bytes;
    for (const CallRecord& r : records) {
        // Each field goes through Field so it cannot hold a tab or line break and Load can split
        // it again.
        bytes += Field(r.time) + '\t' + Field(r.caller) + '\t' + Field(r.callee) + '\t' +
                 Field(r.name) + '\t' + kOutcomeWords[static_cast<int>(r.outcome)] + '\n';
    }
    return ReplaceFile(path_, bytes);
}

std::vector<CallRecord> CallHistory::List() const {
    std::vector<CallRecord> records;
    Load(records);
    // Reversed to newest first; a file that cannot be read gives an empty list.
    return {records.rbegin(), records.rend()};
}

bool CallHistory::Add(const CallRecord& record) const {
    std::vector<CallRecord> records;
    if (!Load(records)) return false;
    // With 1000 records, 999 stay and the new one makes 1000 again.
    if (records.size() >= kMaxRecords)
        records.erase(records.begin(), records.end() - (kMaxRecords - 1));
    records.push_back(record);
    return Save(records);
}

bool CallHistory::Remove(const CallRecord& record) const {
    std::vector<CallRecord> records;
    if (!Load(records)) return false;
    // As stored: the fields as the file holds them.
    CallRecord stored = record;
    // Stored fields were cut and cleaned by Field, so the record is compared in that form; a
    // record that came from List is left unchanged by this.
    for (Text* f : {&stored.time, &stored.caller, &stored.callee, &stored.name})
        *f = Field(*f);
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (*it == stored) {
            // std::next(it).base() is the forward iterator to the same element it points at.
            records.erase(std::next(it).base());
            return Save(records);
        }
    return false;
}

bool CallHistory::Clear() const {
    std::vector<CallRecord> records;
    // Loading first keeps a file that exists but cannot be read from being overwritten.
    return Load(records) && Save({});
}

Text LocalTimeText(std::time_t t) {
    std::tm tm{};
    // localtime_r writes into tm, so no shared static buffer is involved.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

std::optional<std::time_t> LocalTimeOf(std::string_view t) {
    if (!IsTime(t)) return std::nullopt;
    auto digits = [t](size_t at, size_t count) {
        int n = 0;
        for (size_t i = at; i < at + count; ++i)
            n = n * 10 + (t[i] - '0');
        return n;
    };
    std::tm tm{};
    tm.tm_year = digits(0, 4) - 1900;
    tm.tm_mon = digits(5, 2) - 1;
    tm.tm_mday = digits(8, 2);
    tm.tm_hour = digits(11, 2);
    tm.tm_min = digits(14, 2);
    tm.tm_sec = digits(17, 2);
    // -1 lets mktime work out daylight saving; mktime also folds out-of-range fields into the next
    // unit.
    tm.tm_isdst = -1;
    const std::time_t time = std::mktime(&tm);
    // mktime's -1 is taken as failure.
    if (time == static_cast<std::time_t>(-1)) return std::nullopt;
    return time;
}

Text ContactNameFor(const std::vector<Contact>& contacts, const Text& number) {
    // Only the wanted number is trimmed; contact numbers are compared as stored.
    const Text wanted = TrimSpaces(number);
    if (wanted.empty()) return {};
    for (const Contact& c : contacts)
        if (c.number == wanted) return c.name;
    return {};
}

} // namespace zv
