/*
 * Reads contact files into GBK contacts, measures them against the phone book, and writes exports.
 * ReadContactFile refuses a regular file over kMaxImportFile and hands the bytes to
 * ParseContactFile. That function turns UTF-16 with a byte-order mark into UTF-8 and parses it
 * again; otherwise Decide picks UTF-8 or GBK and cuts the text, and the vCard, CSV and line
 * readers are tried in that order. A file with an error keeps only its error. PlanImport picks
 * what to write from the GBK contacts, and ContactFileBytes turns them back into UTF-8.
 */
#include "store/contactfile.h"

#include "net/charset.h"
#include "net/phonenumber.h"
#include "store/contactformats.h"
#include "store/files.h"
#include "store/profile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unordered_map>

namespace zv {

using namespace contactformat;

namespace {

// Where the first 0x00 or 0x1A is, or the end.
size_t FirstStop(std::string_view bytes) {
    // Each search ends at the stop found so far, so the result is the earlier of the two.
    size_t stop = bytes.size();
    for (const char c : {'\0', '\x1A'})
        if (const void* at = std::memchr(bytes.data(), c, stop))
            stop = static_cast<const char*>(at) - bytes.data();
    return stop;
}

Source Decide(std::string_view bytes) {
    std::string_view plain = bytes.substr(0, FirstStop(bytes));
    const bool bom = plain.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom) plain.remove_prefix(3);
    // A byte-wise cut suits UTF-8, whose multi-byte characters hold no byte below 0x80. ASCII
    // without the mark takes the GBK path, which cuts it at the same place.
    if ((bom || !IsAscii(plain)) && ValidUtf8(plain)) return {plain, true};
    return {ImportContent(bytes), false};
}

// GBK as UTF-8; a byte sequence that is no GBK character becomes "?", and so does a control
// character, which would end the file for a reader (0x00, 0x1A) or mean nothing in it.
Text GbkAsUtf8(const Text& gbk) {
    // The whole text is converted first. Only when that fails is each character converted alone, a
    // lead byte taking the next: a good character followed by a bad byte gives that character and
    // ?.
    Text whole = IsAscii(gbk) ? gbk : GbkToUtf8(gbk);
    if (whole.empty() && !gbk.empty()) {
        for (size_t i = 0; i < gbk.size();) {
            const size_t n =
                IsLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
            const Text one = GbkToUtf8(gbk.substr(i, n));
            whole += one.empty() ? Text("?") : one;
            i += n;
        }
    }
    for (char& c : whole)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') c = '?';
    return whole;
}

Text CsvField(const Text& utf8) {
    // Semicolons are quoted because the reader also splits on them, and edge blanks because it
    // trims unquoted cells: ` a"b` becomes `" a""b"`.
    const bool quote = utf8.find_first_of(",;\"\r\n") != Text::npos ||
                       (!utf8.empty() && (IsBlank(utf8.front()) || IsBlank(utf8.back())));
    if (!quote) return utf8;
    Text out = "\"";
    for (char c : utf8)
        out += c == '"' ? Text("\"\"") : Text(1, c);
    return out + "\"";
}

Text VCardText(const Text& utf8) {
    Text out;
    for (char c : utf8) {
        // Each CR and each LF becomes \n on its own, which the vCard reader turns back into a
        // space.
        if (c == '\\' || c == ',' || c == ';')
            out += '\\', out += c;
        else if (c == '\r' || c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// A content line folded after at most 75 bytes, never inside a UTF-8 character.
void PutLine(Text& out, std::string_view line) {
    // The first line holds 75 bytes and each later one 74 after its leading space; cut moves back
    // over continuation bytes to a lead byte. An 80-byte ASCII line gives 75 bytes, CR LF, a space
    // and 5 bytes.
    size_t room = 75;
    while (line.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = 74;
    }
    out.append(line);
    out += "\r\n";
}

ContactFile Refused(ContactFileError error) {
    ContactFile f;
    f.error = error;
    return f;
}
} // namespace

std::string_view ImportContent(std::string_view bytes) {
    // Without either byte there is nothing to cut, and no need to walk the characters.
    if (!std::memchr(bytes.data(), 0x00, bytes.size()) &&
        !std::memchr(bytes.data(), 0x1A, bytes.size()))
        return bytes;
    // Every byte from 0x80 takes the next one with it, so a 0x00 or 0x1A right after it is no
    // stop.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x00 || c == 0x1A) return bytes.substr(0, i);
        if (c >= 0x80) ++i;
    }
    return bytes;
}

ContactFile ParseContactFile(std::string_view bytes) {
    // A file saved as "Unicode" (UTF-16 with its byte-order mark) is read as its UTF-8.
    for (const auto& [mark, set] : {std::pair{"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}}) {
        if (bytes.substr(0, 2) != mark) continue;
        const std::string utf8 = ConvertCharset(bytes.substr(2), set, "UTF-8");
        if (utf8.empty()) return Refused(ContactFileError::Unreadable);
        // The mark is put in front so Decide takes the text as UTF-8 even when all of it is ASCII.
        return ParseContactFile("\xEF\xBB\xBF" + utf8);
    }
    ContactFile f;
    const Source s = Decide(bytes);
    // ReadCsv is false only without a header line, and only then are the lines read as 姓名=号码.
    if (IsVCard(s))
        ReadVCards(s, f);
    else if (!ReadCsv(s, f))
        ReadLines(s, f);
    if (f.error != ContactFileError::None) f = Refused(f.error);
    return f;
}

ContactFile ReadContactFile(const Text& path) {
    // stat comes first so a regular file over the limit is TooLarge; anything else is left to
    // ReadRegularFile.
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<unsigned long long>(st.st_size) > kMaxImportFile)
        return Refused(ContactFileError::TooLarge);
    Text bytes;
    if (path.empty() || !ReadRegularFile(path, bytes, kMaxImportFile))
        return Refused(ContactFileError::Unreadable);
    return ParseContactFile(bytes);
}

namespace {
enum class Fix { None, Normalized, Undialable };
// Most numbers are digits already: only the others are read as a person's writing.
Fix Dialable(Text& number) {
    // Trimmed text of only digits and - is left as written, blanks included; otherwise
    // NormalizedNumber decides, and an undialable number also stays as written.
    const Text trimmed = TrimSpaces(TrimBlanks(number));
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789-") == Text::npos) return Fix::None;
    const Text dialable = NormalizedNumber(trimmed);
    if (dialable.empty()) return Fix::Undialable;
    if (dialable == trimmed) return Fix::None;
    number = dialable;
    return Fix::Normalized;
}
} // namespace

ImportPlan PlanImport(ContactFile file, const std::vector<Contact>& book) {
    ImportPlan plan;
    plan.noNumber = file.noNumber;
    plan.notGbk = file.notGbk;
    plan.unreadable = file.unreadable;
    std::vector<Contact>& all = file.contacts;
    // Each name once, where it first stands, with what its last entry says. The names are
    // found again through an open-addressed table of their places, without a node per name.
    std::vector<Text> keys(all.size());
    std::vector<bool> first(all.size(), false);
    // The table size is a power of two at least twice the count, and at least 16, so probing
    // always reaches an empty slot and the hash can be masked: 20 entries give 64 slots.
    size_t size = 16;
    while (size < all.size() * 2)
        size *= 2;
    std::vector<uint32_t> slots(size, 0); // a place + 1; 0 is empty
    size_t kept = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        keys[i] = ProfileSectionKey(all[i].name);
        if (keys[i].empty()) {
            ++plan.noName;
            continue;
        }
        size_t at = std::hash<std::string_view>{}(keys[i]) & (size - 1);
        // Linear probing stops at an empty slot or at the slot holding the same key.
        while (slots[at] != 0 && keys[slots[at] - 1] != keys[i])
            at = (at + 1) & (size - 1);
        if (slots[at] == 0) {
            slots[at] = static_cast<uint32_t>(i + 1);
            first[i] = true;
            ++kept;
            continue;
        }
        ++plan.duplicates;
        Contact& earlier = all[slots[at] - 1];
        // The later entry's number and QQ replace the first entry's, even an empty QQ; the later
        // entry itself is never written.
        earlier.number = std::move(all[i].number);
        earlier.qq = std::move(all[i].qq);
    }
    std::unordered_map<Text, const Contact*> existing;
    existing.reserve(book.size());
    for (const Contact& c : book)
        existing.try_emplace(ProfileSectionKey(c.name), &c);
    // A value as the list would show it once written.
    auto listed = [](const Text& v) {
        Text one = v;
        std::replace_if(
            one.begin(), one.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        return TrimSpaces(TrimBlanks(one));
    };
    plan.writes.reserve(kept);
    for (size_t i = 0; i < all.size(); ++i) {
        if (!first[i]) continue;
        Contact& c = all[i];
        // Normalizing comes before comparing, so a number that normalizes to the book's one counts
        // as unchanged and is not written.
        const Fix fix = Dialable(c.number);
        const auto it = existing.empty() ? existing.end() : existing.find(keys[i]);
        if (it == existing.end()) {
            ++plan.added;
        } else if (listed(c.number) == it->second->number &&
                   (c.qq.empty() || listed(c.qq) == it->second->qq)) {
            ++plan.unchanged;
            continue;
        } else {
            ++plan.changed;
        }
        plan.normalized += fix == Fix::Normalized;
        plan.undialable += fix == Fix::Undialable;
        plan.writes.push_back(std::move(c));
    }
    return plan;
}

Text ContactFileBytes(const std::vector<Contact>& contacts, ExportFormat format) {
    Text out;
    if (format == ExportFormat::Csv) {
        out = "\xEF\xBB\xBF姓名,电话号码,QQ\r\n";
        for (const Contact& c : contacts)
            out += CsvField(GbkAsUtf8(c.name)) + "," + CsvField(GbkAsUtf8(c.number)) + "," +
                   CsvField(GbkAsUtf8(c.qq)) + "\r\n";
        return out;
    }
    for (const Contact& c : contacts) {
        const Text name = VCardText(GbkAsUtf8(c.name));
        PutLine(out, "BEGIN:VCARD");
        PutLine(out, "VERSION:3.0");
        PutLine(out, "FN:" + name);
        // The whole name goes in as the family component with the other four left empty; the
        // number below is written without vCard escaping.
        PutLine(out, "N:" + name + ";;;;");
        if (!c.number.empty()) PutLine(out, "TEL:" + GbkAsUtf8(c.number));
        if (!c.qq.empty()) PutLine(out, "X-QQ:" + VCardText(GbkAsUtf8(c.qq)));
        PutLine(out, "END:VCARD");
    }
    return out;
}

bool WriteContactFile(const Text& path, const std::vector<Contact>& contacts, ExportFormat format) {
    return !path.empty() && ReplaceFile(path, ContactFileBytes(contacts, format), Access::Shared);
}

} // namespace zv
